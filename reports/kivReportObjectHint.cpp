/*
 * Searches the tap areas from the front, either for the object under a point on a page or for an
 * object's first area.
 */
#include "reports/kivReportObjectHint.h"

std::shared_ptr<kivObject> kivReportObjectHint::objectFrom(const List& hints, const platform::Point& p, int64_t page) {
    for (const auto& hint : hints) {
        // Depends on the page order: an unsorted list could stop here before a match.
        if (hint->page() > page) break;
        if (hint->page() == page && hint->rect().contains(p)) return hint->object();
    }
    return nullptr;
}

std::shared_ptr<kivReportObjectHint> kivReportObjectHint::hintFor(const std::shared_ptr<kivObject>& object,
                                                                  const List& hints) {
    for (const auto& hint : hints)
        if (hint->object() == object) return hint;
    return nullptr;
}
