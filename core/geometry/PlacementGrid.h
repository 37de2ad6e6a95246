#pragma once
// The places taken in a diagram, bucketed by grid cell, so that a placement check or a hit
// test looks at the objects near a rectangle or point instead of at every object.
//
// Invariants, kept by the diagram that owns the grid (core/kivDiagramm_index.cpp):
// - every member of the diagram has an entry, whose `order` increases along kivObjects;
// - a member that is not a group is bucketed under every cell its current rect meets;
//   groups (few, and whose select rectangle follows more than their rect) are not bucketed
//   and are looked at one by one from the diagram's group list; a member whose rect meets
//   more than kMaxCells cells (a damaged or vast rect) is kept in `wide_` instead, which
//   every look-up visits;
// - an entry's `taken` is the rect (grown by the margin) under which it was last bucketed,
//   and the member's current rect, grown so, meets the same cells: the diagram re-buckets a
//   member whenever its rect changes (kivObject::setRect tells it), unless keepsCells says
//   that the change leaves its cells as they were.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/KeptList.h"
#include "core/PointerMap.h"
#include "platform/foundation/geometry/Geometry.h"

class kivDiagramm;
class kivObject;

// Clearance kept around every other object by a placement check.
constexpr double kPlacementObjectMargin = 20;

class PlacementGrid {
public:
    struct Entry {
        kivObject* object;
        platform::Rect taken;  // the rect it is bucketed under, grown by the margin (empty for a group)
        uint64_t order;       // increases along the diagram's object list
        bool bucketed;
        bool wide;  // in wide_ rather than in cells_
    };

    // `margin` grows every member's rect into the place it takes (0 for the diagram's own index).
    explicit PlacementGrid(const std::vector<std::shared_ptr<kivObject>>& objects, double margin = 0);
    // The diagram's own members, each ordered by its key in the list (no margin).
    explicit PlacementGrid(const KeptList<kivObject>& members);

    // A member appended at the end of the list, after every other (with the key it took in
    // the diagram's list); NO for a member already in, which keeps its first place.
    bool insert(kivObject* object);
    bool insert(kivObject* object, uint64_t order);
    void erase(const kivObject* object);
    // The member's rect changed: it goes to the cells of its current rect. Its entry, or
    // nullptr for an object that is not a member.
    const Entry* moved(kivObject* object);
    // Whether a member whose rect changed from `before` is still bucketed as it should be
    // without a move: a group (never bucketed), or one whose rect, grown by the margin, meets
    // the same cells as before, and few of them. It does not look the member up.
    bool keepsCells(const kivObject& object, const platform::Rect& before) const;
    // The member's place in the list, or nullptr for an object that is not a member. An entry's
    // address, here and from moved(), holds until the next insertion or erasure.
    const Entry* entry(const kivObject* object) const;
    std::size_t size() const { return entries_.size(); }

    // What differs from a grid built afresh from the diagram's `members`, empty when nothing
    // does. For tests and fuzzers, after each change; nothing else calls it.
    std::string verify(const KeptList<kivObject>& members) const;

    // Calls f(entry) for bucketed entries whose cell meets `rect` (an entry may come more than
    // once); f answers false to stop.
    template <class F>
    void forEachNear(const platform::Rect& rect, F&& f) const {
        for (const kivObject* o : wide_)
            if (!f(entries_.at(o))) return;
        const int64_t x0 = cellOf(rect.minX()), x1 = cellOf(rect.maxX());
        const int64_t y0 = cellOf(rect.minY()), y1 = cellOf(rect.maxY());
        if (spansTooMany(x0, x1, y0, y1)) {
            // A vast rectangle: every entry rather than every cell.
            bool going = true;
            entries_.forEach([&](const kivObject*, const Entry& e) {
                if (going && e.bucketed && !e.wide) going = f(e);
            });
            return;
        }
        for (int64_t cx = x0; cx <= x1; ++cx) {
            for (int64_t cy = y0; cy <= y1; ++cy) {
                auto it = cells_.find(key(cx, cy));
                if (it == cells_.end()) continue;
                for (const kivObject* o : it->second)
                    if (!f(entries_.at(o))) return;
            }
        }
    }

    // The side of the grid's cells, and the cell of a coordinate (far-off ones share the
    // outermost cells; one that is not a number is in cell 0).
    static constexpr double kCell = 512;
    // Inline: a dragged selection asks it several times for every member at every move.
    static int64_t cellOf(double v) {
        if (std::isnan(v)) return 0;
        return static_cast<int64_t>(std::clamp(std::floor(v / kCell), -1e9, 1e9));
    }
    // Calls f(entry) for the entries bucketed in the cell (cx, cy); forEachOutside for those
    // kept outside the cells for their vast rects (groups are in neither); f answers false to
    // stop.
    template <class F>
    void forEachInCell(int64_t cx, int64_t cy, F&& f) const {
        auto it = cells_.find(key(cx, cy));
        if (it == cells_.end()) return;
        for (const kivObject* o : it->second)
            if (!f(entries_.at(o))) return;
    }
    template <class F>
    void forEachOutside(F&& f) const {
        for (const kivObject* o : wide_)
            if (!f(entries_.at(o))) return;
    }

private:
    static constexpr int64_t kMaxCells = 4096;
    static bool spansTooMany(int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
        return x1 - x0 >= kMaxCells || y1 - y0 >= kMaxCells || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCells;
    }
    static uint64_t key(int64_t cx, int64_t cy) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
    }
    // The place a rect takes: grown by the margin.
    platform::Rect takenBy(const platform::Rect& r) const {
        return {r.x - margin_, r.y - margin_, r.width + 2 * margin_, r.height + 2 * margin_};
    }
    void bucket(Entry& e);
    void unbucket(const Entry& e);

    // A flat table: a dragged selection looks up every member's entry at every move.
    PointerMap<const kivObject*, Entry> entries_;
    std::unordered_map<uint64_t, std::vector<const kivObject*>> cells_;
    std::vector<const kivObject*> wide_;
    uint64_t nextOrder_ = 0;
    double margin_ = 0;
};

// A run of placement checks on one diagram with the same skip sets (the ring search of a
// paste): the members of a skip set are looked up in a hash set made once per list. The
// lists a session is asked about must not change while it runs; the main thread owns it.
class PlacementSession {
public:
    explicit PlacementSession(kivDiagramm& diagram);
    // A run whose skip list `list` is known to hold exactly `members` (a selection's): no
    // hash set is made for it.
    PlacementSession(kivDiagramm& diagram, const std::vector<std::shared_ptr<kivObject>>* list,
                     const std::unordered_set<const kivObject*>* members);
    ~PlacementSession();
    PlacementSession(const PlacementSession&) = delete;
    PlacementSession& operator=(const PlacementSession&) = delete;

    // The running session of the diagram, or nullptr.
    static PlacementSession* of(const kivDiagramm* diagram);

    // Whether the object is in `skipSet`.
    bool skips(const std::vector<std::shared_ptr<kivObject>>* skipSet, const kivObject* object);

private:
    kivDiagramm& diagram_;
    PlacementSession* outer_;
    const std::vector<std::shared_ptr<kivObject>>* skipList_ = nullptr;
    std::unordered_set<const kivObject*> skipSet_;
    // The members of knownList_, given by the caller.
    const std::vector<std::shared_ptr<kivObject>>* knownList_ = nullptr;
    const std::unordered_set<const kivObject*>* known_ = nullptr;
};
