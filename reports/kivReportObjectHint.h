#pragma once
// The tap area of one printed report row: the object, its page (from 1) and its rectangle
// in report-page units. Hints are kept in drawing order, so their pages never decrease.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"

class kivObject;

class kivReportObjectHint {
public:
    using List = std::vector<std::shared_ptr<kivReportObjectHint>>;

    kivReportObjectHint(const std::shared_ptr<kivObject>& object, int64_t page, const platform::Rect& rect)
        : object_(object), page_(page), rect_(rect) {}

    // The object of the first hint on `page` whose rectangle holds `p`; the walk stops at
    // the first hint of a later page.
    static std::shared_ptr<kivObject> objectFrom(const List& hints, const platform::Point& p, int64_t page);
    // The object's first hint, or none.
    static std::shared_ptr<kivReportObjectHint> hintFor(const std::shared_ptr<kivObject>& object, const List& hints);

    const std::shared_ptr<kivObject>& object() const { return object_; }
    void setObject(const std::shared_ptr<kivObject>& o) { object_ = o; }
    int64_t page() const { return page_; }
    void setPage(int64_t p) { page_ = p; }
    const platform::Rect& rect() const { return rect_; }
    void setRect(const platform::Rect& r) { rect_ = r; }

private:
    std::shared_ptr<kivObject> object_;
    int64_t page_;
    platform::Rect rect_;
};
