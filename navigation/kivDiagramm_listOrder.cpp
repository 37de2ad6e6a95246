// The list order of a diagram's objects: the cached order in which lists, the Gantt chart and
// reports walk them, and numbers for new and pasted objects.
//
// Order: numbered objects by ascending number (ties in stored order), then the objects no link
// enters, then breadth first along the links (successors in stored order), then what no
// placed object reaches, by the objects' natural comparison. Kept until membership changes.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/TreeWalk.h"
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

// Only numbered objects whose centre is left of and above the corner (or on it) count; the
// nearest wins, the first in stored order on a tie. Squared distances: no root is needed.
// Only the numbered members are looked at, in the order of kivObjects.
int64_t kivDiagramm::bestListOrderForRect(const platform::Rect& rect) {
    const double cx = rect.x + rect.width, cy = rect.y + rect.height;
    const kivObject* best = nullptr;
    double bestDistance = 0;
    auto consider = [&](const kivObject* o) {
        if (o->listOrder() == 0) return;
        const platform::Rect r = o->rect();
        const double dx = r.x + r.width * 0.5 - cx, dy = r.y + r.height * 0.5 - cy;
        if (dx > 0 || dy > 0) return;
        const double distance = dx * dx + dy * dy;
        if (!best || distance < bestDistance) {
            best = o;
            bestDistance = distance;
        }
    };
    if (numberedMembers()) {
        for (const auto& o : numberedInListOrder()) consider(o.get());
    } else {
        for (const auto& o : kivObjects_) consider(o.get());
    }
    return best ? best->listOrder() + 1 : firstFreeListOrder();
}

// The numbered objects lead the list order, ascending; the first that does not hold its place
// (or the first unnumbered one, or the end) gives the answer. Without the kept order only the
// numbers of the numbered members are sorted, not the whole diagram.
int64_t kivDiagramm::firstFreeListOrder() {
    int64_t k = 1;
    if (sortedObjects_) {
        for (const auto& o : *sortedObjects_) {
            if (o->listOrder() != k) return k;
            ++k;
        }
        return k;
    }
    std::vector<int64_t> numbers;
    if (const auto* numbered = numberedMembers()) {
        for (const kivObject* o : *numbered) numbers.push_back(o->listOrder());
    } else {
        for (const auto& o : kivObjects_)
            if (o->listOrder() != 0) numbers.push_back(o->listOrder());
    }
    std::sort(numbers.begin(), numbers.end());
    for (int64_t n : numbers) {
        if (n != k) return k;
        ++k;
    }
    return k;
}

// The object gives up its number first, so it never counts as the holder of the new one. A
// taken number shifts the numbered objects: above the old number down by one (closing its
// gap), then at or above the new number up by one (opening the place). A result past the
// diagram's object count is dropped to 0, as the renumbering has always done.
void kivDiagramm::setListOrder(int64_t order, const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    const int64_t old = obj->listOrder();
    obj->setIsNeedSave(true);
    obj->setListOrder(0);
    if (order == 0) {
        sortedObjects_.reset();
        return;
    }
    const ObjectList& sorted = sortedObjects();
    const bool taken = std::any_of(sorted.begin(), sorted.end(),
                                   [order](const std::shared_ptr<kivObject>& o) { return o->listOrder() == order; });
    if (taken) {
        const auto count = static_cast<int64_t>(kivObjects_.size());
        for (const auto& o : sorted) {
            const int64_t l = o->listOrder();
            if (l == 0) continue;
            int64_t m = (old != 0 && l > old) ? l - 1 : l;
            if (m >= order) ++m;
            if (m == l) continue;
            o->setListOrder(m > count ? 0 : m);
            o->setIsNeedSave(true);
        }
    }
    obj->setListOrder(order);
    sortedObjects_.reset();
}

namespace listorderfix {

// Renumbers one diagram and, when asked, schedules each drill-down once (a broken tree may
// loop); the walk keeps its stack on the heap, so a deep chain of drill-downs is safe.
void renumber(TreeWalk& walk, const std::shared_ptr<kivDiagramm>& d, bool nested,
              const std::shared_ptr<std::unordered_set<const kivDiagramm*>>& seen) {
    if (!seen->insert(d.get()).second) return;
    // A copy: renumbering may drop the kept order.
    const kivDiagramm::ObjectList sorted = d->sortedObjects();
    int64_t number = 0;
    for (const auto& obj : sorted) obj->setListOrder(++number);
    if (!nested) return;
    for (const auto& obj : sorted)
        if (obj->haveDrillDown())
            if (auto inner = obj->drillDown())
                walk.then([inner, seen](TreeWalk& w) { renumber(w, inner, true, seen); });
}

}  // namespace listorderfix

void kivDiagramm::fixSortedInListOrder(bool nested) {
    auto self = std::static_pointer_cast<kivDiagramm>(shared_from_this());
    auto seen = std::make_shared<std::unordered_set<const kivDiagramm*>>();
    TreeWalk::run([self, nested, seen](TreeWalk& w) { listorderfix::renumber(w, self, nested, seen); });
}
