#pragma once
// The links of a diagram bucketed by the grid cells their bounds meet, so that drawing asks
// for the links near a rectangle (the area drawn, a segment that may be jumped) instead of
// looking at every link.
//
// Invariants, kept by the diagram that owns the grid (core/kivDiagramm_index.cpp):
// - every link of the diagram's list has an entry whose `order` is its place in the list's
//   index (increasing along kivLinks);
// - an entry is bucketed under every cell its `bounds` meet, and those are the cells the
//   link's bounds met when it was last told of a change (a link that moved within its cells
//   may keep the bounds it had there; look-ups test the link's own bounds): every change of
//   a route passes through kivLink::linkChanged, kivLink::translate or kivLink::setCount,
//   which tell the diagram. A link whose bounds meet more than kMaxCells cells is kept in
//   `wide_`, which every look-up visits.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/PointerMap.h"
#include "platform/foundation/geometry/Geometry.h"

class kivLink;

class LinkGrid {
public:
    struct Entry {
        kivLink* link;
        platform::Rect bounds;
        uint64_t order;
        bool wide;
    };

    void insert(kivLink* link, uint64_t order);
    void erase(const kivLink* link);
    // The link's route changed: it goes to the cells of its current bounds.
    void moved(kivLink* link);
    // The same for a link whose bounds were `before` and are now `after` (its bounds()): one
    // that stays within the cells of those is not looked up.
    void moved(kivLink* link, const platform::Rect& before, const platform::Rect& after);
    std::size_t size() const { return entries_.size(); }

    // The links whose bounds meet `rect` (edges touching count), each once, by order.
    std::vector<kivLink*> near(const platform::Rect& rect) const;

private:
    static constexpr double kCell = 256;
    static constexpr int64_t kMaxCells = 4096;
    // Inline: a dragged selection asks it several times for every member at every move.
    static int64_t cellOf(double v) {
        if (std::isnan(v)) return 0;
        return static_cast<int64_t>(std::clamp(std::floor(v / kCell), -1e9, 1e9));
    }
    static bool hasNaN(const platform::Rect& r);
    static bool sameCells(const platform::Rect& a, const platform::Rect& b);
    void moved(Entry& e, const platform::Rect& bounds);
    static uint64_t key(int64_t cx, int64_t cy) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
    }
    void bucket(Entry& e);
    void unbucket(const Entry& e);

    // A flat table: a dragged selection looks up every link's entry at every move.
    PointerMap<const kivLink*, Entry> entries_;
    std::unordered_map<uint64_t, std::vector<const kivLink*>> cells_;
    std::vector<const kivLink*> wide_;
};
