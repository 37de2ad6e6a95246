#pragma once
// The places taken in a diagram, bucketed by grid cell, for a run of placement checks in which
// nothing moves (the ring search of a paste): each check then looks at the objects near the
// candidate instead of at every object.
//
// Invariant: while a PlacementSession of a diagram is alive, its grid holds every non-group
// member of the diagram with the rectangle the member had when the session began; groups
// (few, and whose select rectangle follows more than their rectangle) are not in the grid
// and are checked one by one from the diagram's group list.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"

class kivDiagramm;
class kivObject;

// Clearance kept around every other object by a placement check.
constexpr double kPlacementObjectMargin = 20;

class PlacementGrid {
public:
    struct Entry {
        kivObject* object;
        platform::Rect taken;
    };

    PlacementGrid(const std::vector<std::shared_ptr<kivObject>>& objects, double margin);

    // Calls f(entry) for every entry whose cell meets `rect` (an entry may come more than once).
    template <class F>
    void forEachNear(const platform::Rect& rect, F&& f) const {
        const int64_t x0 = cellOf(rect.minX()), x1 = cellOf(rect.maxX());
        const int64_t y0 = cellOf(rect.minY()), y1 = cellOf(rect.maxY());
        for (int64_t cx = x0; cx <= x1; ++cx) {
            for (int64_t cy = y0; cy <= y1; ++cy) {
                auto it = cells_.find(key(cx, cy));
                if (it == cells_.end()) continue;
                for (uint32_t i : it->second)
                    if (!f(entries_[i])) return;
            }
        }
    }

private:
    static constexpr double kCell = 256;
    static int64_t cellOf(double v);
    static uint64_t key(int64_t cx, int64_t cy) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
    }

    std::vector<Entry> entries_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
};

// A run of placement checks on one diagram while nothing in it moves. Sessions do not nest
// per diagram; the main thread owns them.
class PlacementSession {
public:
    explicit PlacementSession(kivDiagramm& diagram);
    ~PlacementSession();
    PlacementSession(const PlacementSession&) = delete;
    PlacementSession& operator=(const PlacementSession&) = delete;

    // The running session of the diagram, or nullptr.
    static PlacementSession* of(const kivDiagramm* diagram);

    const PlacementGrid& grid() const { return grid_; }
    // Whether the object is in `skipSet`, from a set made once per list (the lists a session
    // is asked about do not change while it runs).
    bool skips(const std::vector<std::shared_ptr<kivObject>>* skipSet, const kivObject* object);

private:
    kivDiagramm& diagram_;
    PlacementSession* outer_;
    PlacementGrid grid_;
    const std::vector<std::shared_ptr<kivObject>>* skipList_ = nullptr;
    std::unordered_set<const kivObject*> skipSet_;
};
