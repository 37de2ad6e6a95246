/*
 * Indexes a diagram's objects by the square cells their rects meet, and keeps a stack of running
 * placement sessions that answer quickly whether an object is to be skipped. Each grid entry
 * stores the grown rect it was filed under, so that a later move or erasure can find the same
 * cells after the object itself has changed. Groups have entries for their order but are in no
 * cell. Sessions are linked from the innermost outwards and are found by their diagram.
 */
#include "core/geometry/PlacementGrid.h"

#include <algorithm>
#include <cmath>

#include "core/kivDiagramm.h"

namespace {

// The innermost running session; the main thread owns placement.
thread_local PlacementSession* current = nullptr;

}  // namespace

void PlacementGrid::bucket(Entry& e) {
    // The kind and the rect are read from the object afresh at each filing, so one that has become
    // a group since then leaves the cells for good when moved() files it again.
    e.bucketed = e.object->kivType() != ObjectTypeGroup;
    e.taken = e.bucketed ? takenBy(e.object->rect()) : platform::Rect{};
    e.wide = false;
    if (!e.bucketed) return;
    const platform::Rect& r = e.taken;
    const int64_t x0 = cellOf(r.minX()), x1 = cellOf(r.maxX()), y0 = cellOf(r.minY()), y1 = cellOf(r.maxY());
    // For example, a member at the origin 40000 wide and high meets 79 by 79 cells, 6241 in all,
    // and is kept in the wide list.
    if (spansTooMany(x0, x1, y0, y1)) {
        e.wide = true;
        wide_.push_back(e.object);
        return;
    }
    for (int64_t cx = x0; cx <= x1; ++cx)
        for (int64_t cy = y0; cy <= y1; ++cy) cells_[key(cx, cy)].push_back(e.object);
}

void PlacementGrid::unbucket(const Entry& e) {
    if (!e.bucketed) return;
    if (e.wide) {
        wide_.erase(std::find(wide_.begin(), wide_.end(), e.object));
        return;
    }
    // The stored rect is used because the object's own has usually changed by now and may meet
    // other cells.
    const platform::Rect& r = e.taken;
    for (int64_t cx = cellOf(r.minX()); cx <= cellOf(r.maxX()); ++cx) {
        for (int64_t cy = cellOf(r.minY()); cy <= cellOf(r.maxY()); ++cy) {
            auto it = cells_.find(key(cx, cy));
            if (it == cells_.end()) continue;
            auto& list = it->second;
            auto at = std::find(list.begin(), list.end(), e.object);
            if (at != list.end()) list.erase(at);
            if (list.empty()) cells_.erase(it);
        }
    }
}

PlacementGrid::PlacementGrid(const std::vector<std::shared_ptr<kivObject>>& objects, double margin) : margin_(margin) {
    entries_.reserve(objects.size());
    // Null pointers are passed over and take no order; the others are numbered from 0 upwards.
    for (const auto& o : objects)
        if (o) insert(o.get());
}

PlacementGrid::PlacementGrid(const KeptList<kivObject>& members) {
    entries_.reserve(members.size());
    // Only a starting size: the map still grows when the members meet more cells than this.
    cells_.reserve(members.size() / 4);
    members.forEachWithKey([&](const std::shared_ptr<kivObject>& o, uint64_t key) { insert(o.get(), key); });
}

bool PlacementGrid::insert(kivObject* object) { return insert(object, nextOrder_); }

bool PlacementGrid::insert(kivObject* object, uint64_t order) {
    // A member listed twice keeps its first place.
    auto [it, added] = entries_.try_emplace(object, Entry{object, {}, order, false, false});
    if (!added) return false;
    // Keeps the next order above all those given so far: after keys 3 and 10 it is 11, and a later
    // key of 5 leaves it there.
    nextOrder_ = std::max(nextOrder_, order + 1);
    bucket(it->second);
    return true;
}

void PlacementGrid::erase(const kivObject* object) {
    auto it = entries_.find(object);
    if (it == entries_.end()) return;
    unbucket(it->second);
    entries_.erase(it);
}

const PlacementGrid::Entry* PlacementGrid::moved(kivObject* object) {
    auto it = entries_.find(object);
    if (it == entries_.end()) return nullptr;
    Entry& e = it->second;
    const platform::Rect taken = takenBy(object->rect());
    const bool bucketed = object->kivType() != ObjectTypeGroup;
    // Nothing to do for a group that is still a group, whatever its rect, or for a member whose
    // grown rect is the same.
    if (e.bucketed == bucketed && (!e.bucketed || e.taken == taken)) return &e;
    // Within the same cells only its rectangle changes (a dragged selection, mostly).
    if (e.bucketed && bucketed && !e.wide && cellOf(e.taken.minX()) == cellOf(taken.minX()) &&
        cellOf(e.taken.maxX()) == cellOf(taken.maxX()) && cellOf(e.taken.minY()) == cellOf(taken.minY()) &&
        cellOf(e.taken.maxY()) == cellOf(taken.maxY())) {
        e.taken = taken;
        return &e;
    }
    // The entry still holds the old rect here, which unbucket() needs; bucket() then reads the new
    // one from the object.
    unbucket(e);
    bucket(e);
    return &e;
}

bool PlacementGrid::keepsCells(const kivObject& object, const platform::Rect& before) const {
    if (object.kivType() == ObjectTypeGroup) return true;
    // `before` is the plain rect, without the margin; both rects are grown alike before their
    // cells are compared. When the answer is yes and the caller skips moved(), the entry's stored
    // rect stays old but gives the same cells.
    const platform::Rect was = takenBy(before), now = takenBy(object.rect());
    const int64_t x0 = cellOf(was.minX()), x1 = cellOf(was.maxX()), y0 = cellOf(was.minY()), y1 = cellOf(was.maxY());
    return x0 == cellOf(now.minX()) && x1 == cellOf(now.maxX()) && y0 == cellOf(now.minY()) && y1 == cellOf(now.maxY()) &&
           !spansTooMany(x0, x1, y0, y1);
}

const PlacementGrid::Entry* PlacementGrid::entry(const kivObject* object) const {
    auto it = entries_.find(object);
    return it == entries_.end() ? nullptr : &it->second;
}

std::string PlacementGrid::verify(const KeptList<kivObject>& members) const {
    const PlacementGrid fresh(members);
    // With equal counts, finding every fresh entry here also proves that no entry is left over
    // from a former member.
    if (entries_.size() != fresh.entries_.size()) return "the entries are not one per member";
    std::string differs;
    fresh.entries_.forEach([&](const kivObject* o, const Entry& want) {
        // The walk runs to its end, so later entries are passed over once a difference is noted;
        // the first one found is reported.
        if (!differs.empty()) return;
        auto it = entries_.find(o);
        if (it == entries_.end()) {
            differs = "a member has no entry";
        } else if (it->second.order != want.order) {
            differs = "an entry's order is not its member's key";
        } else if (it->second.bucketed != want.bucketed || it->second.wide != want.wide) {
            // Where it is bucketed is compared below, cell by cell.
            differs = "an entry is not bucketed under its member's rect";
        }
    });
    if (!differs.empty()) return differs;
    // The order inside a list depends on past moves and erasures, so sorted copies are compared.
    auto sorted = [](std::vector<const kivObject*> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    if (sorted(wide_) != sorted(fresh.wide_)) return "the wide entries are not the vast members";
    if (cells_.size() != fresh.cells_.size()) return "the cells are not those the members' rects meet";
    for (const auto& [cell, want] : fresh.cells_) {
        auto it = cells_.find(cell);
        if (it == cells_.end() || sorted(it->second) != sorted(want)) return "a cell does not hold the members that meet it";
    }
    return {};
}

// The new session goes on top of this thread's stack and remembers the one below it.
PlacementSession::PlacementSession(kivDiagramm& diagram) : diagram_(diagram), outer_(current) { current = this; }

PlacementSession::PlacementSession(kivDiagramm& diagram, const std::vector<std::shared_ptr<kivObject>>* list,
                                   const std::unordered_set<const kivObject*>* members)
    : PlacementSession(diagram) {
    knownList_ = list;
    known_ = members;
}

// Puts back the session below, so sessions must end in the reverse order of their start.
PlacementSession::~PlacementSession() { current = outer_; }

PlacementSession* PlacementSession::of(const kivDiagramm* diagram) {
    // Going from the innermost outwards finds the latest session of this diagram, even below one
    // started for another diagram.
    for (PlacementSession* s = current; s != nullptr; s = s->outer_)
        if (&s->diagram_ == diagram) return s;
    return nullptr;
}

bool PlacementSession::skips(const std::vector<std::shared_ptr<kivObject>>* skipSet, const kivObject* object) {
    if (skipSet == nullptr) return false;
    // The list is recognised by its address, and its members are taken from the caller's set
    // without reading the list.
    if (skipSet == knownList_ && known_ != nullptr) return known_->count(object) != 0;
    // One set is kept, for the list asked about last, and only the address tells lists apart.
    // Asking about A, A, B and A builds it three times, and a change inside a list goes unnoticed
    // while its set is kept.
    if (skipSet != skipList_) {
        skipList_ = skipSet;
        skipSet_.clear();
        for (const auto& o : *skipSet) skipSet_.insert(o.get());
    }
    return skipSet_.count(object) != 0;
}
