// The list order of a diagram's objects: numbers for new and pasted objects.
#include <algorithm>
#include <unordered_set>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"

// SEAM: kivDiagramm::bestListOrderForRect (list numbering is not built yet: no number to propose)
int64_t kivDiagramm::bestListOrderForRect(const platform::Rect&) { return 0; }

// SEAM: kivDiagramm::setListOrder (list numbering is not built yet: the object keeps its number)
void kivDiagramm::setListOrder(int64_t, const std::shared_ptr<kivObject>&) {}

const kivDiagramm::ObjectList& kivDiagramm::sortedObjects() {
    if (sortedObjects_) return *sortedObjects_;
    ObjectList result;
    result.reserve(kivObjects_.size());
    std::vector<std::shared_ptr<kivObject>> rest = kivObjects_;
    std::unordered_set<const kivObject*> placed;
    auto dropPlaced = [&] {
        std::erase_if(rest, [&](const auto& o) { return placed.count(o.get()) != 0; });
    };
    auto place = [&](const std::shared_ptr<kivObject>& o) {
        result.push_back(o);
        placed.insert(o.get());
    };
    if (!rest.empty()) {
        // Numbered objects, ascending; equal numbers keep their stored order.
        for (const auto& o : rest) {
            if (o->listOrder() == 0) continue;
            auto at = std::find_if(result.begin(), result.end(),
                                   [&](const auto& r) { return r->listOrder() > o->listOrder(); });
            result.insert(at, o);
            placed.insert(o.get());
        }
        dropPlaced();
        // Start objects: no link ends at them.
        for (const auto& o : rest)
            if (linksTo(o.get()).empty()) place(o);
        if (result.empty()) place(rest.front());
        dropPlaced();
        // Successors breadth first, each in stored order.
        for (size_t i = 0; i < result.size() && !rest.empty(); ++i) {
            const kivObject* current = result[i].get();
            std::unordered_set<const kivObject*> targets;
            for (const auto& link : linksFrom(current))
                if (auto to = link->to()) targets.insert(to.get());
            if (targets.empty()) continue;
            for (const auto& o : rest)
                if (targets.count(o.get()) != 0) place(o);
            dropPlaced();
        }
        kivObject::sortByNaturalOrder(rest);
        for (const auto& o : rest) result.push_back(o);
    }
    sortedObjects_ = std::move(result);
    return *sortedObjects_;
}
