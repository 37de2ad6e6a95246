// The steps of one update of a kept timing-region entry, and what they share: the buckets
// of the other-state members, the first estimate and refinement of a cell, and the places a
// cell is listed in. How the entry is kept is at the top of objects/kivDiagramm_regions.cpp.
#include "objects/TimingRegionUpdate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/geometry/PlacementGrid.h"
#include "objects/RegionCuts.h"
#include "objects/polygon/VtxClipper.h"

namespace {

constexpr int kRegionClipUnion = 1, kRegionFillNonZero = 1;

constexpr double kRegionCell = 256;
// The side, in buckets, of the blocks a search beyond a cell's first estimate rules out whole.
constexpr int64_t kRegionBlock = 8;
// The rounding of a separator's corners to integers, with room to spare.
constexpr double kRegionSlack = 4;
// Nearest objects wanted for the first estimate of a cell.
constexpr std::size_t kRegionFirstNeighbours = 8;
// A first search that ends with more than this many is crowded: only the nearest cut the estimate.
constexpr std::size_t kRegionCrowdedRing = 2 * kRegionFirstNeighbours;
// Cells are bucketed by the area within their reach in squares of this side; a cell whose
// area covers more than kRegionWideBuckets of them is checked against every change instead.
constexpr double kRegionReachBucket = 1024;
constexpr int64_t kRegionWideBuckets = 64;

// The largest distance along an axis between the two rectangles (negative when they overlap).
double regionGap(const platform::Rect& a, const platform::Rect& b) {
    return std::max({b.minX() - a.maxX(), a.minX() - b.maxX(), b.minY() - a.maxY(), a.minY() - b.maxY()});
}

double regionDistanceToRect(double x, double y, const platform::Rect& r) {
    const double dx = std::max({r.minX() - x, 0.0, x - r.maxX()});
    const double dy = std::max({r.minY() - y, 0.0, y - r.maxY()});
    return std::hypot(dx, dy);
}

bool regionInsideCanvas(const platform::Rect& r, double width, double height) {
    return r.minX() >= 0 && r.minY() >= 0 && r.maxX() <= width && r.maxY() <= height;
}

int64_t regionCellOf(double v, double side) {
    const double c = std::floor(v / side);
    if (std::isnan(c)) return 0;
    return static_cast<int64_t>(std::clamp(c, -1e9, 1e9));
}

uint64_t regionKey(int64_t cx, int64_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}

void regionDropFrom(std::vector<const kivObject*>& list, const kivObject* o) {
    auto at = std::find(list.begin(), list.end(), o);
    if (at != list.end()) {
        *at = list.back();
        list.pop_back();
    }
}

using RegionOthers = TimingRegionCache::Others;

// Lists an other-state object where the cut looks for it: outside the canvas, or in the
// buckets its rect meets.
void regionOthersPlace(RegionOthers& others, const kivObject* o, const platform::Rect& r, uint64_t order, double W,
                       double H) {
    if (!regionInsideCanvas(r, W, H)) {
        others.outside[order] = o;
        return;
    }
    others.widest = std::max(others.widest, r.maxX() - r.minX());
    others.tallest = std::max(others.tallest, r.maxY() - r.minY());
    for (int64_t cx = regionCellOf(r.minX(), kRegionCell); cx <= regionCellOf(r.maxX(), kRegionCell); ++cx)
        for (int64_t cy = regionCellOf(r.minY(), kRegionCell); cy <= regionCellOf(r.maxY(), kRegionCell); ++cy)
            others.cells[regionKey(cx, cy)].push_back(o);
}

void regionOthersUnplace(RegionOthers& others, const kivObject* o, const platform::Rect& r, uint64_t order, double W,
                         double H) {
    if (!regionInsideCanvas(r, W, H)) {
        others.outside.erase(order);
        return;
    }
    for (int64_t cx = regionCellOf(r.minX(), kRegionCell); cx <= regionCellOf(r.maxX(), kRegionCell); ++cx)
        for (int64_t cy = regionCellOf(r.minY(), kRegionCell); cy <= regionCellOf(r.maxY(), kRegionCell); ++cy) {
            auto cell = others.cells.find(regionKey(cx, cy));
            if (cell == others.cells.end()) continue;
            regionDropFrom(cell->second, o);
            if (cell->second.empty()) others.cells.erase(cell);
        }
}

void regionOthersInsert(RegionOthers& others, const kivObject* o, const platform::Rect& r, uint64_t order, double W,
                        double H) {
    others.items[o] = RegionOthers::Item{r, order, 0};
    others.byOrder[order] = o;
    regionOthersPlace(others, o, r, order, W, H);
}

// An other-state object listed again for its new rect and place: as erasing and inserting it
// leaves the lists (in a cell it stays in it goes to the end of the list), without making the
// entries of the cells it stays in, or its own, anew.
void regionOthersMove(RegionOthers& others, const kivObject* o, const platform::Rect& r, uint64_t order, double W,
                      double H) {
    auto it = others.items.find(o);
    if (it == others.items.end()) {
        regionOthersInsert(others, o, r, order, W, H);
        return;
    }
    RegionOthers::Item& item = it->second;
    const platform::Rect was = item.rect;
    const uint64_t wasOrder = item.order;
    const bool stays = regionInsideCanvas(was, W, H) && regionInsideCanvas(r, W, H) &&
                       regionCellOf(was.minX(), kRegionCell) == regionCellOf(r.minX(), kRegionCell) &&
                       regionCellOf(was.maxX(), kRegionCell) == regionCellOf(r.maxX(), kRegionCell) &&
                       regionCellOf(was.minY(), kRegionCell) == regionCellOf(r.minY(), kRegionCell) &&
                       regionCellOf(was.maxY(), kRegionCell) == regionCellOf(r.maxY(), kRegionCell);
    if (wasOrder != order) {
        others.byOrder.erase(wasOrder);
        others.byOrder[order] = o;
    }
    if (stays) {
        for (int64_t cx = regionCellOf(r.minX(), kRegionCell); cx <= regionCellOf(r.maxX(), kRegionCell); ++cx)
            for (int64_t cy = regionCellOf(r.minY(), kRegionCell); cy <= regionCellOf(r.maxY(), kRegionCell); ++cy) {
                auto& list = others.cells.at(regionKey(cx, cy));
                list.erase(std::find(list.begin(), list.end(), o));
                list.push_back(o);
            }
    } else {
        regionOthersUnplace(others, o, was, wasOrder, W, H);
        regionOthersPlace(others, o, r, order, W, H);
    }
    item = RegionOthers::Item{r, order, 0};
}

void regionOthersErase(RegionOthers& others, const kivObject* o, double W, double H) {
    auto it = others.items.find(o);
    if (it == others.items.end()) return;
    others.byOrder.erase(it->second.order);
    regionOthersUnplace(others, o, it->second.rect, it->second.order, W, H);
    others.items.erase(it);
}

// The other-state objects listed for a canvas of `w` x `h` moved to where a canvas of W x H
// lists them: only those the border now divides otherwise change their list. A canvas that
// grew holds all the old one held, so only those listed outside it are asked (a paste that
// grows a large diagram's canvas lists a few anew, not all).
void regionOthersRefit(RegionOthers& others, double w, double h, double W, double H) {
    if (W >= w && H >= h) {
        std::vector<std::pair<uint64_t, const kivObject*>> comeIn;
        for (const auto& [order, o] : others.outside)
            if (regionInsideCanvas(others.items.at(o).rect, W, H)) comeIn.emplace_back(order, o);
        for (const auto& [order, o] : comeIn) {
            const platform::Rect& r = others.items.at(o).rect;
            regionOthersUnplace(others, o, r, order, w, h);
            regionOthersPlace(others, o, r, order, W, H);
        }
        return;
    }
    for (const auto& [order, o] : others.byOrder) {
        const platform::Rect& r = others.items.at(o).rect;
        if (regionInsideCanvas(r, w, h) == regionInsideCanvas(r, W, H)) continue;
        regionOthersUnplace(others, o, r, order, w, h);
        regionOthersPlace(others, o, r, order, W, H);
    }
}

// Adds to `found` (unsorted, without repeats) every other-state object whose gap to `a` is at
// most `reach`, and every one outside the canvas.
void regionGather(RegionOthers& others, const platform::Rect& a, double reach, std::vector<const kivObject*>& found) {
    const uint64_t query = ++others.query;
    for (const kivObject* o : found) others.items.at(o).stamp = query;
    auto take = [&](const kivObject* o, RegionOthers::Item& item) {
        if (item.stamp == query) return;
        item.stamp = query;
        found.push_back(o);
    };
    for (const auto& [order, o] : others.outside) take(o, others.items.at(o));
    auto consider = [&](const std::vector<const kivObject*>& list) {
        for (const kivObject* o : list) {
            RegionOthers::Item& item = others.items.at(o);
            if (regionGap(a, item.rect) <= reach) take(o, item);
        }
    };
    const int64_t x0 = regionCellOf(a.minX() - reach, kRegionCell), x1 = regionCellOf(a.maxX() + reach, kRegionCell);
    const int64_t y0 = regionCellOf(a.minY() - reach, kRegionCell), y1 = regionCellOf(a.maxY() + reach, kRegionCell);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<int64_t>(others.cells.size())) {
        for (const auto& [k, list] : others.cells) consider(list);
        return;
    }
    for (int64_t cx = x0; cx <= x1; ++cx) {
        for (int64_t cy = y0; cy <= y1; ++cy) {
            auto it = others.cells.find(regionKey(cx, cy));
            if (it != others.cells.end()) consider(it->second);
        }
    }
}

constexpr double kRegionTile = 1024;

uint64_t regionTileOf(const platform::Rect& r) {
    const double cx = std::floor((r.minX() + r.maxX()) / 2 / kRegionTile), cy = std::floor((r.minY() + r.maxY()) / 2 / kRegionTile);
    if (std::isnan(cx) || std::isnan(cy)) return 0;
    const auto ix = static_cast<int64_t>(std::clamp(cx, -1e9, 1e9)), iy = static_cast<int64_t>(std::clamp(cy, -1e9, 1e9));
    return (static_cast<uint64_t>(static_cast<uint32_t>(ix)) << 32) | static_cast<uint32_t>(iy);
}

platform::Rect regionBoundsOf(const std::shared_ptr<VtxPolygon>& poly) {
    if (!poly) return {};
    const auto path = poly->path();
    if (path.empty()) return {};
    ClipperLib::cInt x0 = path[0].X, x1 = x0, y0 = path[0].Y, y1 = y0;
    for (const auto& pt : path) {
        x0 = std::min(x0, pt.X), x1 = std::max(x1, pt.X);
        y0 = std::min(y0, pt.Y), y1 = std::max(y1, pt.Y);
    }
    return platform::Rect{static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1 - x0),
                          static_cast<double>(y1 - y0)};
}

// Forgets a cell: its reach buckets, its place in its tile (which is made again).
void regionDropCell(TimingRegionCache::Entry& e, const kivObject* o) {
    auto it = e.cells.find(o);
    if (it == e.cells.end()) return;
    TimingRegionCache::Cell& cell = it->second;
    for (uint64_t key : cell.buckets) {
        auto bucket = e.reachBuckets.find(key);
        if (bucket == e.reachBuckets.end()) continue;
        regionDropFrom(bucket->second, o);
        if (bucket->second.empty()) e.reachBuckets.erase(bucket);
    }
    e.wide.erase(o);
    e.everyCutters.erase(o);
    TimingRegionCache::Tile& tile = e.tiles[cell.tile];
    tile.members.erase(cell.order);
    tile.dirty = true;
    e.cells.erase(it);
}

// Lists a made cell where changes can find it and in its tile.
void regionPlaceCell(TimingRegionCache::Entry& e, const kivObject* o, TimingRegionCache::Cell cell) {
    const platform::Rect& r = cell.rect;
    const double reach = cell.reach;
    cell.buckets.clear();
    if (cell.everyCutter) {
        e.everyCutters.insert(o);
    } else if (!std::isfinite(reach)) {
        e.wide.insert(o);
    } else {
        const int64_t x0 = regionCellOf(r.minX() - reach, kRegionReachBucket), x1 = regionCellOf(r.maxX() + reach, kRegionReachBucket);
        const int64_t y0 = regionCellOf(r.minY() - reach, kRegionReachBucket), y1 = regionCellOf(r.maxY() + reach, kRegionReachBucket);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kRegionWideBuckets) {
            e.wide.insert(o);
        } else {
            for (int64_t cx = x0; cx <= x1; ++cx)
                for (int64_t cy = y0; cy <= y1; ++cy) {
                    e.reachBuckets[regionKey(cx, cy)].push_back(o);
                    cell.buckets.push_back(regionKey(cx, cy));
                }
        }
    }
    TimingRegionCache::Tile& tile = e.tiles[cell.tile];
    tile.members[cell.order] = o;
    tile.dirty = true;
    e.cells.insert_or_assign(o, std::move(cell));
}

// The largest distance from `a` to a corner of the cell.
double regionFarthest(const VtxPolygonList& cell, const platform::Rect& a) {
    double far = 0;
    for (const auto& poly : cell) {
        if (!poly) continue;
        for (const auto& pt : poly->pathRef())
            far = std::max(far, regionDistanceToRect(static_cast<double>(pt.X), static_cast<double>(pt.Y), a));
    }
    return far;
}

// An other-state object not yet asked whether its cut meets the cell.
struct RegionCandidate {
    const kivObject* object;
    const platform::Rect* rect;
    double gap;
    uint64_t order;  // ties of gap go by place, so the cutters taken do not follow history

    bool nearer(const RegionCandidate& other) const { return gap < other.gap || (gap == other.gap && order < other.order); }
};

// An other-state object whose cut meets the cell, with that cut.
struct RegionMeeting {
    RegionCandidate candidate;
    ClipperLib::Path cut;
};

// Clips the cell with every one of `meeting` whose cut meets it: nearest first, a batch at a
// time; each estimate made is as good as the first, so the rest are asked again of it and most
// drop out. `cutters` made the estimate and gets those added.
template <class CutBy>
void regionClipMeeting(TimingRegionCache::Cell& cell, std::vector<RegionMeeting>& meeting,
                       std::vector<const kivObject*>& cutters, CutBy& cutBy) {
    constexpr auto slack = static_cast<ClipperLib::cInt>(kRegionSlack);
    const platform::Rect& a = cell.rect;
    std::sort(meeting.begin(), meeting.end(),
              [](const RegionMeeting& x, const RegionMeeting& y) { return x.candidate.nearer(y.candidate); });
    std::size_t batch = std::max(kRegionFirstNeighbours, cutters.size());
    while (!meeting.empty()) {
        const std::size_t taken = std::min(batch, meeting.size());
        for (std::size_t i = 0; i < taken; ++i) cutters.push_back(meeting[i].candidate.object);
        meeting.erase(meeting.begin(), meeting.begin() + static_cast<std::ptrdiff_t>(taken));
        cell.polygons = cutBy(a, cutters);
        if (meeting.empty() || !cell.polygons || cell.polygons->empty()) return;
        const regioncuts::CellShape shape(*cell.polygons, a, slack);
        std::erase_if(meeting, [&](const RegionMeeting& m) { return !shape.meets(m.cut); });
        batch *= 2;
    }
}

// Clips the cell with every candidate whose cut meets the current estimate (see
// regionClipMeeting).
template <class CutBy>
void regionRefine(TimingRegionCache::Cell& cell, const RegionCandidate* begin, const RegionCandidate* end,
                  std::vector<const kivObject*>& cutters, double W, double H, CutBy& cutBy) {
    const platform::Rect& a = cell.rect;
    std::vector<RegionMeeting> meeting;
    {
        const regioncuts::CellShape shape(*cell.polygons, a, static_cast<ClipperLib::cInt>(kRegionSlack));
        for (const RegionCandidate* c = begin; c != end; ++c) {
            if (!shape.mayMeet(*c->rect)) continue;
            ClipperLib::Path cut = regioncuts::cutPath(W, H, a, *c->rect);
            if (shape.meets(cut)) meeting.push_back({*c, std::move(cut)});
        }
    }
    regionClipMeeting(cell, meeting, cutters, cutBy);
}

// A little more than the rounding of sums and differences about `v`.
double regionRounding(double v) { return 1 + std::fabs(v) * 1e-9; }

// One ring of the search beyond the first estimate: into `meeting`, the other-state objects
// whose cut meets the cell's current `shape`, of those whose gap to `a` is at most `ring` and
// `cutReach` (more than `inner` past the first ring), leaving out `first`, and found by a
// gather of all within `cutReach` (listed in a bucket of its box, or every bucket when its box
// has more). A bucket where the shape rules out the bucket grown by the largest object (so
// every object met in it) is passed over whole: the search costs the buckets the cell can
// reach, not the whole square of cutReach about `a`.
void regionRingMeeting(RegionOthers& others, const std::vector<const kivObject*>& first, const platform::Rect& a,
                       const std::optional<double>& inner, double ring, double cutReach,
                       const regioncuts::CellShape& shape, double W, double H, std::vector<RegionMeeting>& meeting) {
    const uint64_t query = ++others.query;
    for (const kivObject* o : first) others.items.at(o).stamp = query;
    const int64_t gx0 = regionCellOf(a.minX() - cutReach, kRegionCell), gx1 = regionCellOf(a.maxX() + cutReach, kRegionCell);
    const int64_t gy0 = regionCellOf(a.minY() - cutReach, kRegionCell), gy1 = regionCellOf(a.maxY() + cutReach, kRegionCell);
    const bool gatheredAll = (gx1 - gx0 + 1) * (gy1 - gy0 + 1) > static_cast<int64_t>(others.cells.size());
    const double within = std::min(ring, cutReach);  // for the buckets; objects ask both
    auto take = [&](const kivObject* o) {
        RegionOthers::Item& item = others.items.at(o);
        if (item.stamp == query) return;
        item.stamp = query;
        const platform::Rect& r = item.rect;
        const double gap = regionGap(a, r);
        if (!(gap <= ring && gap <= cutReach) || (inner && gap <= *inner)) return;
        if (!gatheredAll && (regionCellOf(r.maxX(), kRegionCell) < gx0 || regionCellOf(r.minX(), kRegionCell) > gx1 ||
                             regionCellOf(r.maxY(), kRegionCell) < gy0 || regionCellOf(r.minY(), kRegionCell) > gy1))
            return;
        if (!shape.mayMeet(r)) return;
        ClipperLib::Path cut = regioncuts::cutPath(W, H, a, r);
        if (shape.meets(cut)) meeting.push_back({{o, &r, gap, item.order}, std::move(cut)});
    };
    // Whether an object met in the buckets [cx0, cx1] x [cy0, cy1] may reach the cell: the
    // buckets' box grown by the largest object holds every one of them.
    auto reachable = [&](int64_t cx0, int64_t cy0, int64_t cx1, int64_t cy1) {
        const double x0 = static_cast<double>(cx0) * kRegionCell, x1 = static_cast<double>(cx1 + 1) * kRegionCell;
        const double y0 = static_cast<double>(cy0) * kRegionCell, y1 = static_cast<double>(cy1 + 1) * kRegionCell;
        const double gx = others.widest + regionRounding(std::fabs(x0) + std::fabs(x1) + others.widest);
        const double gy = others.tallest + regionRounding(std::fabs(y0) + std::fabs(y1) + others.tallest);
        return shape.mayMeet({x0 - gx, y0 - gy, x1 - x0 + 2 * gx, y1 - y0 + 2 * gy});
    };
    // The buckets that hold every object within `within` of a (the rounding of the box's edges
    // given room).
    const double out = within + regionRounding(within + std::max(std::fabs(a.minX()), std::fabs(a.maxX())));
    const double outY = within + regionRounding(within + std::max(std::fabs(a.minY()), std::fabs(a.maxY())));
    const int64_t x0 = regionCellOf(a.minX() - out, kRegionCell), x1 = regionCellOf(a.maxX() + out, kRegionCell);
    const int64_t y0 = regionCellOf(a.minY() - outY, kRegionCell), y1 = regionCellOf(a.maxY() + outY, kRegionCell);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<int64_t>(others.cells.size())) {
        for (const auto& [key, list] : others.cells) {
            const int64_t cx = static_cast<int32_t>(key >> 32), cy = static_cast<int32_t>(key & 0xffffffffu);
            if (reachable(cx, cy, cx, cy))
                for (const kivObject* o : list) take(o);
        }
        return;
    }
    // Blocks of buckets are asked first: most of a large box lies beyond the cell's reach.
    for (int64_t bx = x0; bx <= x1; bx += kRegionBlock)
        for (int64_t by = y0; by <= y1; by += kRegionBlock) {
            const int64_t ex = std::min(bx + kRegionBlock - 1, x1), ey = std::min(by + kRegionBlock - 1, y1);
            if (!reachable(bx, by, ex, ey)) continue;
            for (int64_t cx = bx; cx <= ex; ++cx)
                for (int64_t cy = by; cy <= ey; ++cy) {
                    auto it = others.cells.find(regionKey(cx, cy));
                    if (it != others.cells.end())
                        for (const kivObject* o : it->second) take(o);
                }
        }
}

// The cell of `a` inside the canvas: a first estimate from the nearest other-state objects;
// then, of those within twice its farthest corner (plus slack), the ones whose cut meets the
// estimate are clipped with too (see the top of the file). They are asked ring by ring, nearest
// first, so that the far ones meet an estimate already made small. `cutBy(a, cutters)` clips.
template <class CutBy>
void regionCutInside(TimingRegionCache::Cell& cell, RegionOthers& others, double span, double W, double H,
                     CutBy&& cutBy) {
    const platform::Rect a = cell.rect;
    const std::size_t othersCount = others.items.size();
    std::vector<const kivObject*> first;
    double reach = kRegionCell;
    for (;; reach *= 2) {
        regionGather(others, a, reach, first);
        if (first.size() >= kRegionFirstNeighbours || first.size() == othersCount || reach > span) break;
    }
    // With every other object among the first, any new one changes what the search takes.
    cell.reach = first.size() == othersCount ? std::numeric_limits<double>::infinity() : reach;
    // The last ring gathered may hold many more than wanted (beside a grid, a ring takes whole
    // rows): then the estimate is cut by the nearest alone (by gap, then place), and the rest
    // of the ring is asked of it as the farther ones are (only what meets it is clipped with).
    // A ring of a few more is clipped with whole: another clip would cost more than it saves.
    std::vector<RegionCandidate> gathered;
    gathered.reserve(first.size());
    for (const kivObject* o : first) {
        const RegionOthers::Item& item = others.items.at(o);
        gathered.push_back({o, &item.rect, regionGap(a, item.rect), item.order});
    }
    std::sort(gathered.begin(), gathered.end(), [](const RegionCandidate& x, const RegionCandidate& y) { return x.nearer(y); });
    const std::size_t nearest = gathered.size() > kRegionCrowdedRing ? kRegionFirstNeighbours : gathered.size();
    std::vector<const kivObject*> cutters;
    for (std::size_t i = 0; i < nearest; ++i) cutters.push_back(gathered[i].object);
    cell.polygons = cutBy(a, cutters);
    if (!cell.polygons || cell.polygons->empty()) return;
    // The nearest stay: the estimate is what their cuts left, so it cannot tell which of them
    // matter (one may be all that removes a pocket the others enclose).
    if (gathered.size() > nearest) {
        regionRefine(cell, gathered.data() + nearest, gathered.data() + gathered.size(), cutters, W, H, cutBy);
        if (!cell.polygons || cell.polygons->empty()) return;
    }
    if (first.size() == othersCount) return;
    const double cutReach = 2 * (regionFarthest(*cell.polygons, a) + kRegionSlack);
    cell.reach = std::max(cell.reach, cutReach);
    // Rings of gap (inner, ring], each asked of the estimate the rings before it left.
    std::optional<double> inner;
    std::vector<RegionMeeting> meeting;
    std::optional<regioncuts::CellShape> shape;  // of the estimate as it stands
    for (double ring = 4 * reach; !inner || *inner < cutReach; inner = ring, ring *= 4) {
        meeting.clear();
        if (!shape) shape.emplace(*cell.polygons, a, static_cast<ClipperLib::cInt>(kRegionSlack));
        regionRingMeeting(others, first, a, inner, ring, cutReach, *shape, W, H, meeting);
        if (meeting.empty()) continue;
        shape.reset();
        regionClipMeeting(cell, meeting, cutters, cutBy);
        if (!cell.polygons || cell.polygons->empty()) return;
    }
}

// Resets an entry to nothing seen, for a walk over every member.
void regionForgetAll(TimingRegionCache::Entry& e) {
    e.seen.clear();
    for (auto& [key, tile] : e.tiles) {
        tile.members.clear();
        tile.dirty = true;
    }
    e.cells.clear();
    e.order.clear();
    e.others = RegionOthers{};
    e.reachBuckets.clear();
    e.wide.clear();
    e.everyCutters.clear();
}

}  // namespace

std::optional<VtxPolygonList> TimingRegionUpdate::unionOf(const std::vector<const VtxPolygonList*>& cells) {
    if (cells.empty()) return std::nullopt;
    if (cells.size() == 1) return *cells.front();
    auto clipper = VtxClipper::clipper();
    clipper->addSubjectPolygons(*cells.front());
    for (std::size_t i = 1; i < cells.size(); ++i) clipper->addClippingPolygons(*cells[i]);
    return clipper->executeClipType(kRegionClipUnion, kRegionFillNonZero, kRegionFillNonZero);
}

TimingRegionUpdate::TimingRegionUpdate(TimingRegionCache::Entry& entry, const kivDiagramm::MemberList& members,
                                       const PlacementGrid& grid, Canvas canvas, bool walk, StateOf stateOf, CellFor cellFor)
    : e_(entry),
      members_(members),
      grid_(grid),
      W_(canvas.width),
      H_(canvas.height),
      everything_(!entry.made),
      // A new canvas size or footer makes every cell again, with the members as they were
      // seen: the others are listed for the new border, and what changed besides is compared
      // as usual.
      resized_(entry.made && (entry.width != canvas.width || entry.height != canvas.height || entry.footer != canvas.footer)),
      walk_(walk),
      stateOf_(std::move(stateOf)),
      cellFor_(std::move(cellFor)),
      footer_(canvas.footer) {}

void TimingRegionUpdate::run() {
    // Only moves while nothing is in the state: there is no cell for them to cut, and none
    // comes of them, so they are listed when one is to be made.
    if (!everything_ && !resized_ && !walk_ && e_.order.empty() && e_.cells.empty()) {
        bool onlyMoves = true;
        e_.reported.forEach([&](const kivObject*, bool moved) { onlyMoves = onlyMoves && moved; });
        if (onlyMoves) {
            e_.othersBehind = e_.othersBehind || !e_.reported.empty();
            e_.reported.clear();
            return;
        }
    }
    // Members that came, went or changed while nothing is in the state, none of them in it
    // now (a pasted thousand, on a canvas it may grow): no cell comes of them either, so they
    // are left to that walk too, the canvas size with them.
    if (!everything_ && !walk_ && e_.order.empty() && e_.cells.empty() && !reportedComeIn()) {
        e_.othersBehind = true;
        e_.reported.clear();
        return;
    }
    if (e_.othersBehind) walk_ = true;
    e_.othersBehind = false;
    if (resized_) regionOthersRefit(e_.others, e_.width, e_.height, W_, H_);
    collect();
    compare();
    if (!everything_) {
        for (const auto& r : changed_) {
            if (regionInsideCanvas(r, W_, H_)) continue;
            everything_ = true;  // a cell cut by every other object may change anywhere
            collect();
            compare();
            break;
        }
    }
    markReached();
    remakeCells();
    if (uniteTiles()) gatherDrawn();
    e_.reported.clear();
    e_.made = true;
    e_.width = W_, e_.height = H_, e_.footer = footer_;
    e_.wholeMade = false;
    e_.whole.reset();
}

bool TimingRegionUpdate::reportedComeIn() {
    bool in = false;
    e_.reported.forEach([&](const kivObject* o, bool) {
        if (in) return;
        const PlacementGrid::Entry* g = grid_.entry(o);
        in = g && stateOf_(*g->object).value_or(false);
    });
    return in;
}

TimingRegionCache::Seen* TimingRegionUpdate::seenOf(const kivObject* o) {
    auto it = e_.seen.find(o);
    return it == e_.seen.end() ? nullptr : &it->second;
}

// The members to look at: those reported changed; every member, compared with what was seen,
// when something changed that no member reported; every member made afresh when the canvas
// changed.
void TimingRegionUpdate::collect() {
    candidates_.clear();
    if (everything_) regionForgetAll(e_);
    if (everything_ || walk_) {
        collectEveryMember();
        return;
    }
    candidates_.reserve(e_.reported.size());
    // A reported object may be gone: only the grid, which holds live members, is asked.
    e_.reported.forEach([&](const kivObject* o, bool) {
        const PlacementGrid::Entry* g = grid_.entry(o);
        candidates_.push_back({o, g ? g->object : nullptr, g ? g->order : 0, seenOf(o)});
    });
}

void TimingRegionUpdate::collectEveryMember() {
    const uint64_t pass = ++e_.pass;
    candidates_.reserve(members_.size());
    // A member listed twice is looked at once (only then is the grid smaller).
    const bool twice = grid_.size() != members_.size();
    std::unordered_set<const kivObject*> visited;
    std::size_t met = 0;
    for (const auto& o : members_) {
        const PlacementGrid::Entry* g = grid_.entry(o.get());
        if (!g || (twice && !visited.insert(o.get()).second)) continue;
        TimingRegionCache::Seen* seen = seenOf(o.get());
        if (seen) seen->pass = pass, ++met;
        candidates_.push_back({o.get(), o.get(), g->order, seen});
    }
    // What was seen and is not a member now is gone.
    if (met != e_.seen.size())
        for (auto& [o, seen] : e_.seen)
            if (seen.pass != pass) candidates_.push_back({o, nullptr, 0, &seen});
}

// Compares the candidates with what was seen; `changed_` gets every rect where an object of
// another state came or went (only those cut cells), `remade_` the members whose cell is made
// anew.
void TimingRegionUpdate::compare() {
    changed_.clear();
    remade_.clear();
    for (const Now& c : candidates_) compareOne(c);
}

void TimingRegionUpdate::compareOne(const Now& c) {
    std::optional<TimingRegionCache::Seen> now;
    if (c.member) {
        if (const std::optional<bool> in = stateOf_(*c.member)) now = TimingRegionCache::Seen{c.member->rect(), *in, c.order};
    }
    // Each candidate's own entry alone is erased or added below: the others' stay put.
    TimingRegionCache::Seen* const was = c.seen;
    if (was && now && was->rect == now->rect && was->in == now->in) {
        if (was->order != now->order) relist(c, *was, now->order, now->in);
        return;
    }
    if (was && now && !was->in && !now->in) {
        // An other-state object that moved (most of a dragged selection): where it went and
        // came are changes, as below, and its entries are updated where they are.
        changed_.push_back(was->rect);
        changed_.push_back(now->rect);
        regionOthersMove(e_.others, c.object, now->rect, now->order, W_, H_);
        *was = TimingRegionCache::Seen{now->rect, false, now->order, e_.pass};
        return;
    }
    if (was) {
        if (!was->in) changed_.push_back(was->rect);
        if (was->in) {
            e_.order.erase(was->order);
            regionDropCell(e_, c.object);
        } else {
            regionOthersErase(e_.others, c.object, W_, H_);
        }
        e_.seen.erase(c.object);
    }
    if (!now) return;
    if (!now->in) changed_.push_back(now->rect);
    e_.seen.emplace(c.object, TimingRegionCache::Seen{now->rect, now->in, now->order, e_.pass});
    if (now->in) {
        e_.order[now->order] = c.object;
        remade_.push_back(c.object);
    } else {
        regionOthersInsert(e_.others, c.object, now->rect, now->order, W_, H_);
    }
}

// Came back at another place: the same cell (or cut), listed by its new place.
void TimingRegionUpdate::relist(const Now& c, TimingRegionCache::Seen& was, uint64_t order, bool in) {
    if (in) {
        e_.order.erase(was.order);
        e_.order[order] = c.object;
        auto cell = e_.cells.find(c.object);
        if (cell != e_.cells.end()) {
            TimingRegionCache::Tile& tile = e_.tiles[cell->second.tile];
            tile.members.erase(cell->second.order);
            tile.members[order] = c.object;
            cell->second.order = order;
        }
    } else {
        const platform::Rect r = was.rect;
        regionOthersErase(e_.others, c.object, W_, H_);
        regionOthersInsert(e_.others, c.object, r, order, W_, H_);
    }
    was.order = order;
}

// Cells within reach of a change, and cells cut by every other object, are made again; all of
// them on a resized canvas.
void TimingRegionUpdate::markReached() {
    std::unordered_set<const kivObject*> marked(remade_.begin(), remade_.end());
    auto mark = [&](const kivObject* o) {
        if (marked.insert(o).second) remade_.push_back(o);
    };
    if (resized_ && !everything_)
        for (const auto& [order, o] : e_.order) mark(o);
    for (const kivObject* o : e_.everyCutters) mark(o);
    for (const kivObject* o : e_.wide) {
        const TimingRegionCache::Cell& cell = e_.cells.at(o);
        for (const auto& r : changed_)
            if (regionGap(cell.rect, r) <= cell.reach) {
                mark(o);
                break;
            }
    }
    for (const auto& r : changed_) {
        for (int64_t cx = regionCellOf(r.minX(), kRegionReachBucket); cx <= regionCellOf(r.maxX(), kRegionReachBucket); ++cx)
            for (int64_t cy = regionCellOf(r.minY(), kRegionReachBucket); cy <= regionCellOf(r.maxY(), kRegionReachBucket); ++cy) {
                auto bucket = e_.reachBuckets.find(regionKey(cx, cy));
                if (bucket == e_.reachBuckets.end()) continue;
                for (const kivObject* o : bucket->second) {
                    const TimingRegionCache::Cell& cell = e_.cells.at(o);
                    if (regionGap(cell.rect, r) <= cell.reach) mark(o);
                }
            }
    }
}

void TimingRegionUpdate::remakeCells() {
    const double span = std::hypot(W_, H_) + kRegionCell;
    std::vector<const kivObject*> every;
    std::vector<platform::Rect> cutterRects;
    std::vector<uint32_t> cutterIndexes;
    // The cell cut by the given other-state objects, taken in the diagram's order.
    auto cellCutBy = [&](const platform::Rect& a, std::vector<const kivObject*>& cutters) {
        std::sort(cutters.begin(), cutters.end(), [&](const kivObject* x, const kivObject* y) {
            return e_.others.items.at(x).order < e_.others.items.at(y).order;
        });
        cutterRects.clear();
        cutterIndexes.clear();
        for (const kivObject* o : cutters) {
            cutterIndexes.push_back(static_cast<uint32_t>(cutterRects.size()));
            cutterRects.push_back(e_.others.items.at(o).rect);
        }
        return cellFor_(a, cutterRects, cutterIndexes);
    };
    for (const kivObject* o : remade_) {
        const TimingRegionCache::Seen& seen = e_.seen.at(o);
        regionDropCell(e_, o);
        TimingRegionCache::Cell cell;
        cell.rect = seen.rect;
        cell.order = seen.order;
        cell.tile = regionTileOf(seen.rect);
        const platform::Rect& a = seen.rect;
        if (!regionInsideCanvas(a, W_, H_)) {
            cell.everyCutter = true;
            every.clear();
            for (const auto& [order, other] : e_.others.byOrder) every.push_back(other);
            cell.polygons = cellCutBy(a, every);
        } else {
            regionCutInside(cell, e_.others, span, W_, H_, cellCutBy);
        }
        regionPlaceCell(e_, o, std::move(cell));
    }
}

// Each changed tile unites its cells again, in the diagram's order. Answers whether what
// drawing fills changed.
bool TimingRegionUpdate::uniteTiles() {
    bool tilesChanged = !e_.made;
    std::vector<const VtxPolygonList*> members;
    for (auto it = e_.tiles.begin(); it != e_.tiles.end();) {
        TimingRegionCache::Tile& tile = it->second;
        if (tile.dirty) {
            tilesChanged = true;
            members.clear();
            for (const auto& [order, o] : tile.members) {
                const auto& cell = e_.cells.at(o);
                if (cell.polygons) members.push_back(&*cell.polygons);
            }
            tile.polygons = unionOf(members);
            tile.dirty = false;
            tile.bounds.clear();
            if (tile.polygons)
                for (const auto& poly : *tile.polygons) tile.bounds.push_back(regionBoundsOf(poly));
        }
        if (!tile.polygons && tile.members.empty()) it = e_.tiles.erase(it);
        else ++it;
    }
    return tilesChanged;
}

// What drawing fills: every tile's union, with each polygon's bounds.
void TimingRegionUpdate::gatherDrawn() {
    e_.drawn.reset();
    e_.bounds.clear();
    if (e_.cells.empty()) return;
    for (const auto& [key, tile] : e_.tiles) {
        if (!tile.polygons) continue;
        if (!e_.drawn) e_.drawn.emplace();
        e_.drawn->insert(e_.drawn->end(), tile.polygons->begin(), tile.polygons->end());
        e_.bounds.insert(e_.bounds.end(), tile.bounds.begin(), tile.bounds.end());
    }
}
