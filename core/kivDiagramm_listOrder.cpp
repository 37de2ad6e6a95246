// The list order of a diagram's objects: the cached order in which lists, the Gantt chart and
// reports walk them, and numbers for new and pasted objects.
//
// Order: numbered objects by ascending number (ties in stored order), then the objects no link
// enters, then breadth first along the links (successors in stored order), then what no
// placed object reaches, by the objects' natural comparison. Kept until membership changes.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/ListOrderIndex.h"
#include "core/TreeWalk.h"
#include "core/geometry/PlacementGrid.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "platform/foundation/runtime/Reset.h"

bool kivDiagramm::isUseListOrderIndex() {
    static bool& on = platform::resettableSwitch("kivDiagramm.listOrderIndex", true);
    return on;
}
void kivDiagramm::setUseListOrderIndex(bool v) { platform::resettableSwitch("kivDiagramm.listOrderIndex", true) = v; }

// The numbered members come from the kept index already in order; without it (switched off,
// or a member listed twice) they are sorted, stably, from the stored order.
const kivDiagramm::ObjectList& kivDiagramm::sortedObjects() {
    if (sortedObjects_) return *sortedObjects_;
    ObjectList placed;
    placed.reserve(kivObjects_.size());
    if (ListOrderIndex* index = listOrderIndex()) {
        for (kivObject* o : index->numbered()) placed.push_back(o->shared_from_this());
    } else {
        for (const auto& o : kivObjects_) {
            if (o->listOrder() != 0) placed.push_back(o);
        }
        std::stable_sort(placed.begin(), placed.end(), [](const std::shared_ptr<kivObject>& a, const std::shared_ptr<kivObject>& b) {
            return a->listOrder() < b->listOrder();
        });
    }
    // Every numbered member is placed by now; the others as they are placed.
    std::unordered_set<const kivObject*> placedUnnumbered;
    auto isPlaced = [&](const kivObject* o) { return o->listOrder() != 0 || placedUnnumbered.count(o) != 0; };
    auto place = [&](const std::shared_ptr<kivObject>& o) {
        placed.push_back(o);
        placedUnnumbered.insert(o.get());
    };
    if (placed.size() < kivObjects_.size()) {
        for (const auto& o : kivObjects_) {
            if (!isPlaced(o.get()) && linksTo(o.get()).empty()) place(o);
        }
        if (placed.empty() && !kivObjects_.empty()) place(kivObjects_.front());
        // The successors of one object in stored order: by their places in the list (a member
        // listed twice by its first).
        const PlacementGrid& grid = placementGrid();
        std::vector<std::pair<uint64_t, std::shared_ptr<kivObject>>> next;
        for (size_t i = 0; i < placed.size() && placed.size() < kivObjects_.size(); ++i) {
            next.clear();
            for (const auto& l : linksFrom(placed[i].get())) {
                const std::shared_ptr<kivObject>& to = l->to();
                if (!to) continue;
                const PlacementGrid::Entry* place = grid.entry(to.get());
                if (place && !isPlaced(to.get())) next.emplace_back(place->order, to);
            }
            std::sort(next.begin(), next.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            next.erase(std::unique(next.begin(), next.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                       next.end());
            for (const auto& [key, o] : next) place(o);
        }
        ObjectList rest;
        for (const auto& o : kivObjects_) {
            if (!isPlaced(o.get())) rest.push_back(o);
        }
        sortByNaturalOrder(rest);
        for (const auto& o : rest) placed.push_back(o);
    }
    sortedObjects_ = std::move(placed);
    sortedMatchesNumbers_ = true;
    return *sortedObjects_;
}

// Only numbered objects whose centre is left of and above the corner (or on it) count; the
// nearest wins, the first in stored order on a tie. Squared distances: no root is needed.
// The kept index searches the places around the corner; the walk looks at every member.
int64_t kivDiagramm::bestListOrderForRect(const platform::Rect& rect) {
    const double cx = rect.x + rect.width, cy = rect.y + rect.height;
    if (ListOrderIndex* index = listOrderIndex(); index && index->canSearchPlaces(cx, cy)) {
        const kivObject* best = index->nearestAboveLeft(cx, cy, placementGrid(), groups_);
        return best ? best->listOrder() + 1 : firstFreeListOrder();
    }
    const kivObject* best = nullptr;
    double bestDistance = 0;
    for (const auto& o : kivObjects_) {
        if (o->listOrder() == 0) continue;
        const platform::Rect r = o->rect();
        const double dx = r.x + r.width * 0.5 - cx, dy = r.y + r.height * 0.5 - cy;
        if (dx > 0 || dy > 0) continue;
        const double distance = dx * dx + dy * dy;
        if (!best || distance < bestDistance) {
            best = o.get();
            bestDistance = distance;
        }
    }
    return best ? best->listOrder() + 1 : firstFreeListOrder();
}

// The numbered objects lead the list order, ascending; the first that does not hold its place
// (or the first unnumbered one, or the end) gives the answer. The kept order is walked while
// it may differ from what the numbers give now; otherwise the kept index answers, and
// without either only the numbers are sorted, not the whole diagram.
int64_t kivDiagramm::firstFreeListOrder() {
    auto walk = [](const ObjectList& sorted) {
        int64_t k = 1;
        for (const auto& o : sorted) {
            if (o->listOrder() != k) return k;
            ++k;
        }
        return k;
    };
    if (sortedObjects_ && !sortedMatchesNumbers_) return walk(*sortedObjects_);
    if (ListOrderIndex* index = listOrderIndex()) return index->firstFree();
    if (sortedObjects_) return walk(*sortedObjects_);
    std::vector<int64_t> numbers;
    for (const auto& o : kivObjects_)
        if (o->listOrder() != 0) numbers.push_back(o->listOrder());
    std::sort(numbers.begin(), numbers.end());
    int64_t k = 1;
    for (int64_t n : numbers) {
        if (n != k) return k;
        ++k;
    }
    return k;
}

// The object gives up its number first, so it never counts as the holder of the new one. A
// taken number shifts the numbered objects: above the old number down by one (closing its
// gap), then at or above the new number up by one (opening the place). A result past the
// diagram's object count is dropped to 0, as the renumbering has always done. Only the
// numbers between the two thresholds change; the kept index finds them without a walk.
void kivDiagramm::setListOrder(int64_t order, const std::shared_ptr<kivObject>& obj, ListOrderChanges* renumbered) {
    if (!obj) return;
    const int64_t old = obj->listOrder();
    obj->setIsNeedSave(true);
    obj->setListOrder(0);
    if (order == 0) {
        sortedObjects_.reset();
        return;
    }
    const auto count = static_cast<int64_t>(kivObjects_.size());
    auto shift = [&](kivObject& o) {
        const int64_t l = o.listOrder();
        if (l == 0) return;
        int64_t m = (old != 0 && l > old) ? l - 1 : l;
        if (m >= order) ++m;
        if (m == l) return;
        if (renumbered) renumbered->emplace_back(o.shared_from_this(), l);
        o.setListOrder(m > count ? 0 : m);
        o.setIsNeedSave(true);
    };
    if (ListOrderIndex* index = listOrderIndex()) {
        if (index->isTaken(order)) {
            // Changed: above the old number up to the new one, or from the new one up to the
            // old one (every number from the new one up without an old one).
            const int64_t low = old != 0 && old < order ? old + 1 : order;
            const int64_t high = old == 0 ? INT64_MAX : std::max(old, order);
            for (kivObject* o : index->numberedBetween(low, high)) shift(*o);
        }
    } else {
        const ObjectList& sorted = sortedObjects();
        const bool taken = std::any_of(sorted.begin(), sorted.end(),
                                       [order](const std::shared_ptr<kivObject>& o) { return o->listOrder() == order; });
        if (taken) {
            for (const auto& o : sorted) shift(*o);
        }
    }
    obj->setListOrder(order);
    sortedObjects_.reset();
}

namespace listorderfix {

// Renumbers one diagram and, when asked, schedules each drill-down (the walk takes each
// diagram once: a broken tree may loop); the walk keeps its stack on the heap, so a deep chain
// of drill-downs is safe.
void renumber(TreeWalk& walk, const std::shared_ptr<kivDiagramm>& d, bool nested) {
    if (!walk.firstVisit(d.get())) return;
    // A copy: renumbering may drop the kept order.
    const kivDiagramm::ObjectList sorted = d->sortedObjects();
    int64_t number = 0;
    for (const auto& obj : sorted) obj->setListOrder(++number);
    if (!nested) return;
    for (const auto& obj : sorted)
        if (obj->haveDrillDown())
            if (auto inner = obj->drillDown()) walk.then([inner](TreeWalk& w) { renumber(w, inner, true); });
}

}  // namespace listorderfix

void kivDiagramm::fixSortedInListOrder(bool nested) {
    auto self = std::static_pointer_cast<kivDiagramm>(shared_from_this());
    TreeWalk::run([self, nested](TreeWalk& w) { listorderfix::renumber(w, self, nested); });
}
