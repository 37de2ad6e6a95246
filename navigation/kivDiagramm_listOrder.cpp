// The list order of a diagram's objects: the cached order in which lists, the Gantt chart and
// reports walk them, and numbers for new and pasted objects.
//
// Order: numbered objects by ascending number (ties in stored order), then the objects no link
// enters, then breadth first along the links (successors in stored order), then what no
// placed object reaches, by the objects' natural comparison. Kept until membership changes.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"

const kivDiagramm::ObjectList& kivDiagramm::sortedObjects() {
    if (sortedObjects_) return *sortedObjects_;
    ObjectList placed;
    placed.reserve(kivObjects_.size());
    std::unordered_set<const kivObject*> isPlaced;
    // Numbered objects, ascending; a stable sort keeps shared numbers in stored order.
    for (const auto& o : kivObjects_) {
        if (o->listOrder() != 0) placed.push_back(o);
    }
    std::stable_sort(placed.begin(), placed.end(), [](const std::shared_ptr<kivObject>& a, const std::shared_ptr<kivObject>& b) {
        return a->listOrder() < b->listOrder();
    });
    for (const auto& o : placed) isPlaced.insert(o.get());
    auto place = [&](const std::shared_ptr<kivObject>& o) {
        placed.push_back(o);
        isPlaced.insert(o.get());
    };
    // Stored positions, so that the successors of one object come in stored order.
    std::unordered_map<const kivObject*, size_t> storedAt;
    for (size_t i = 0; i < kivObjects_.size(); ++i) storedAt.emplace(kivObjects_[i].get(), i);
    for (const auto& o : kivObjects_) {
        if (!isPlaced.count(o.get()) && linksTo(o.get()).empty()) place(o);
    }
    if (placed.empty() && !kivObjects_.empty()) place(kivObjects_.front());
    for (size_t i = 0; i < placed.size() && placed.size() < kivObjects_.size(); ++i) {
        std::vector<size_t> next;
        for (const auto& l : linksFrom(placed[i].get())) {
            auto at = storedAt.find(l->to().get());
            if (at != storedAt.end() && !isPlaced.count(l->to().get())) next.push_back(at->second);
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        for (size_t k : next) place(kivObjects_[k]);
    }
    ObjectList rest;
    for (const auto& o : kivObjects_) {
        if (!isPlaced.count(o.get())) rest.push_back(o);
    }
    sortByNaturalOrder(rest);
    for (const auto& o : rest) placed.push_back(o);
    sortedObjects_ = std::move(placed);
    return *sortedObjects_;
}

// SEAM: kivDiagramm::bestListOrderForRect (list numbering is not built yet: no number to propose)
int64_t kivDiagramm::bestListOrderForRect(const platform::Rect&) { return 0; }

// SEAM: kivDiagramm::setListOrder (list numbering is not built yet: the object keeps its number)
void kivDiagramm::setListOrder(int64_t, const std::shared_ptr<kivObject>&) {}

namespace listorderfix {

// Renumbers one diagram and, when asked, each drill-down once (a broken tree may loop).
void renumber(kivDiagramm& d, bool nested, std::unordered_set<const kivDiagramm*>& seen) {
    if (!seen.insert(&d).second) return;
    // A copy: renumbering may drop the kept order.
    const kivDiagramm::ObjectList sorted = d.sortedObjects();
    int64_t number = 0;
    for (const auto& obj : sorted) obj->setListOrder(++number);
    if (!nested) return;
    for (const auto& obj : sorted)
        if (obj->haveDrillDown())
            if (auto inner = obj->drillDown()) renumber(*inner, true, seen);
}

}  // namespace listorderfix

void kivDiagramm::fixSortedInListOrder(bool nested) {
    std::unordered_set<const kivDiagramm*> seen;
    listorderfix::renumber(*this, nested, seen);
}
