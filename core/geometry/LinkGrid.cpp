/*
 * Finds the links near a rectangle by filing each link under the square cells its bounds meet,
 * with a separate list for those that meet too many cells. An entry remembers the bounds it was
 * filed under, and removal works out the same cells from them again. A move therefore takes the
 * link out by the old bounds before it files the new ones. Look-ups use the cells only to gather
 * candidates and then test each link's live bounds.
 */
#include "core/geometry/LinkGrid.h"

#include <algorithm>
#include <cmath>

#include "core/kivLink.h"

namespace {

// Whether two rectangles overlap or touch, as the drawing asks it of a link's bounds.
bool linkGridMeets(const platform::Rect& a, const platform::Rect& b) {
    // Standardized first, so that a rectangle with a negative width or height still has its
    // minimum below its maximum.
    const platform::Rect s = a.standardized(), t = b.standardized();
    return s.minX() <= t.maxX() && s.maxX() >= t.minX() && s.minY() <= t.maxY() && s.maxY() >= t.minY();
}

}  // namespace

void LinkGrid::bucket(Entry& e) {
    const platform::Rect& r = e.bounds;
    const int64_t x0 = cellOf(r.minX()), x1 = cellOf(r.maxX()), y0 = cellOf(r.minY()), y1 = cellOf(r.maxY());
    // A block of 64 by 64 cells makes 4096 and is still filed cell by cell; 65 by 64 makes 4160
    // and goes to the wide list. Bounds with a NaN go there too, because cellOf would put the NaN
    // in cell 0, whatever the link's real place.
    e.wide = x1 - x0 >= kMaxCells || y1 - y0 >= kMaxCells || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCells ||
             std::isnan(r.x) || std::isnan(r.y) || std::isnan(r.width) || std::isnan(r.height);
    if (e.wide) {
        wide_.push_back(e.link);
        return;
    }
    for (int64_t cx = x0; cx <= x1; ++cx)
        for (int64_t cy = y0; cy <= y1; ++cy) cells_[key(cx, cy)].push_back(e.link);
}

// Works from the entry's stored bounds and wide flag, so it must run before either is changed.
void LinkGrid::unbucket(const Entry& e) {
    if (e.wide) {
        // The result of find is used unchecked: a set wide flag means that bucket() put the link
        // in this list.
        wide_.erase(std::find(wide_.begin(), wide_.end(), e.link));
        return;
    }
    const platform::Rect& r = e.bounds;
    for (int64_t cx = cellOf(r.minX()); cx <= cellOf(r.maxX()); ++cx) {
        for (int64_t cy = cellOf(r.minY()); cy <= cellOf(r.maxY()); ++cy) {
            auto it = cells_.find(key(cx, cy));
            if (it == cells_.end()) continue;
            auto& list = it->second;
            auto at = std::find(list.begin(), list.end(), e.link);
            if (at != list.end()) list.erase(at);
            // Emptied cells are dropped, so the map does not keep one for every place a link has
            // passed through.
            if (list.empty()) cells_.erase(it);
        }
    }
}

void LinkGrid::insert(kivLink* link, uint64_t order) {
    auto [it, added] = entries_.try_emplace(link, Entry{link, {}, order, false});
    // A link already in keeps its order and is not filed again, which would leave a second pointer
    // in its cells.
    if (!added) return;
    it->second.bounds = link->bounds().standardized();
    bucket(it->second);
}

void LinkGrid::erase(const kivLink* link) {
    auto it = entries_.find(link);
    if (it == entries_.end()) return;
    unbucket(it->second);
    entries_.erase(it);
}

bool LinkGrid::hasNaN(const platform::Rect& r) {
    return std::isnan(r.x) || std::isnan(r.y) || std::isnan(r.width) || std::isnan(r.height);
}

bool LinkGrid::sameCells(const platform::Rect& a, const platform::Rect& b) {
    return cellOf(a.minX()) == cellOf(b.minX()) && cellOf(a.maxX()) == cellOf(b.maxX()) &&
           cellOf(a.minY()) == cellOf(b.minY()) && cellOf(a.maxY()) == cellOf(b.maxY());
}

// With cells 256 wide, a left edge moving from 10 to 200 stays in cell 0, while one moving to 300
// enters cell 1 and may need new filing. A link without an entry is ignored.
void LinkGrid::moved(kivLink* link) {
    auto it = entries_.find(link);
    if (it != entries_.end()) moved(it->second, link->bounds().standardized());
}

void LinkGrid::moved(Entry& e, const platform::Rect& bounds) {
    // Within the same cells only its bounds change (a dragged selection, mostly).
    if (!e.wide && !hasNaN(bounds) && sameCells(e.bounds, bounds)) {
        e.bounds = bounds;
        return;
    }
    unbucket(e);
    e.bounds = bounds;
    bucket(e);
}

void LinkGrid::moved(kivLink* link, const platform::Rect& before, const platform::Rect& after) {
    // Bounds of a number that meet few cells are bucketed as they are, not wide: staying in
    // those cells leaves the entry as it is.
    const platform::Rect a = before.standardized(), b = after.standardized();
    if (!hasNaN(a) && !hasNaN(b)) {
        // Each edge's cell worked out once: a dragged selection asks this of every link.
        const int64_t x0 = cellOf(a.minX()), x1 = cellOf(a.maxX()), y0 = cellOf(a.minY()), y1 = cellOf(a.maxY());
        // Returning here leaves the entry's stored bounds behind the link's real ones. They still
        // give the same cells, which is all that unbucket() needs to find the link later.
        if (x0 == cellOf(b.minX()) && x1 == cellOf(b.maxX()) && y0 == cellOf(b.minY()) && y1 == cellOf(b.maxY()) &&
            x1 - x0 < kMaxCells && y1 - y0 < kMaxCells && (x1 - x0 + 1) * (y1 - y0 + 1) <= kMaxCells)
            return;
    }
    auto it = entries_.find(link);
    // The entry's own stored bounds, not `before`, decide which cells the link is taken out of.
    if (it != entries_.end()) moved(it->second, b);
}

std::vector<kivLink*> LinkGrid::near(const platform::Rect& rect) const {
    std::vector<const Entry*> hits;
    auto consider = [&](const kivLink* l) {
        const Entry& e = entries_.at(l);
        // The link's present bounds are tested, since the entry's may be out of date within the
        // same cells.
        if (linkGridMeets(e.link->bounds(), rect)) hits.push_back(&e);
    };
    for (const kivLink* l : wide_) consider(l);
    const platform::Rect r = rect.standardized();
    const int64_t x0 = cellOf(r.minX()), x1 = cellOf(r.maxX()), y0 = cellOf(r.minY()), y1 = cellOf(r.maxY());
    if (x1 - x0 >= kMaxCells || y1 - y0 >= kMaxCells || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCells) {
        // The scan of all entries meets the wide links again, so the hits gathered from them are
        // dropped first.
        hits.clear();
        entries_.forEach([&](const kivLink*, const Entry& e) {
            if (linkGridMeets(e.link->bounds(), rect)) hits.push_back(&e);
        });
    } else {
        for (int64_t cx = x0; cx <= x1; ++cx) {
            for (int64_t cy = y0; cy <= y1; ++cy) {
                auto it = cells_.find(key(cx, cy));
                if (it == cells_.end()) continue;
                for (const kivLink* l : it->second) consider(l);
            }
        }
    }
    // A link filed under several visited cells is hit once for each. Sorting by order puts these
    // copies side by side, as unique() needs, and also gives the order of the answer; both rest on
    // no two links sharing an order.
    std::sort(hits.begin(), hits.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    std::vector<kivLink*> out;
    out.reserve(hits.size());
    for (const Entry* e : hits) out.push_back(e->link);
    return out;
}
