// The list order of a diagram's objects: the cached order in which lists, the Gantt chart and
// reports walk them, and numbers for new and pasted objects.
//
// Order: numbered objects by ascending number (ties in stored order), then the objects no link
// enters, then breadth first along the links (successors in stored order), then what no
// placed object reaches, by the objects' natural comparison. Kept until membership changes.
#include <algorithm>
#include <unordered_set>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"

const kivDiagramm::ObjectList& kivDiagramm::sortedObjects() {
    if (sortedObjects_) return *sortedObjects_;
    ObjectList placed;
    placed.reserve(kivObjects_.size());
    std::unordered_set<const kivObject*> isPlaced;
    for (const auto& o : kivObjects_) {
        if (o->listOrder() == 0) continue;
        auto at = std::find_if(placed.begin(), placed.end(),
                               [&](const std::shared_ptr<kivObject>& p) { return p->listOrder() > o->listOrder(); });
        placed.insert(at, o);
        isPlaced.insert(o.get());
    }
    ObjectList waiting;
    for (const auto& o : kivObjects_) {
        if (!isPlaced.count(o.get())) waiting.push_back(o);
    }
    auto place = [&](const std::shared_ptr<kivObject>& o) {
        placed.push_back(o);
        isPlaced.insert(o.get());
    };
    auto dropPlaced = [&] {
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                     [&](const std::shared_ptr<kivObject>& o) { return isPlaced.count(o.get()) > 0; }),
                      waiting.end());
    };
    if (!waiting.empty()) {
        for (const auto& o : waiting) {
            if (linksTo(o.get()).empty()) place(o);
        }
        if (placed.empty()) place(waiting.front());
        dropPlaced();
        for (size_t i = 0; i < placed.size() && !waiting.empty(); ++i) {
            const auto& out = linksFrom(placed[i].get());
            if (out.empty()) continue;
            std::unordered_set<const kivObject*> next;
            for (const auto& l : out) next.insert(l->to().get());
            for (const auto& o : waiting) {
                if (next.count(o.get()) && !isPlaced.count(o.get())) place(o);
            }
            dropPlaced();
        }
        sortByNaturalOrder(waiting);
        for (const auto& o : waiting) placed.push_back(o);
    }
    sortedObjects_ = std::move(placed);
    return *sortedObjects_;
}

// SEAM: kivDiagramm::bestListOrderForRect (list numbering is not built yet: no number to propose)
int64_t kivDiagramm::bestListOrderForRect(const platform::Rect&) { return 0; }

// SEAM: kivDiagramm::setListOrder (list numbering is not built yet: the object keeps its number)
void kivDiagramm::setListOrder(int64_t, const std::shared_ptr<kivObject>&) {}
