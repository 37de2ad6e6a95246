// Timing-state regions: every object of a layer owns a cell, the working area less the part
// of the canvas on the far side of a separator from each object in another state; the cells
// of one state are united.
//
// Kept: each cell is kept with the rect it was made for and its reach, the gap within which
// another object's change can alter it. When the run-state revision (core/RunStateRevision.h)
// moved, the members reported changed since (the setters report their object to its
// diagram) are compared with what was seen; after a change no object reported, every member
// is. Only the cells within reach of a changed, new or gone member are made again (found
// through buckets of the area each cell's reach covers), and only the tiles (1024-point
// squares, by a cell's centre) holding a changed cell are united again. The members of the
// other states are kept bucketed for the cut, so an update costs what changed, not the
// diagram. Drawing fills the tiles' unions
// that meet the area drawn, by the non-zero rule, so what several tiles cover is filled once:
// they cover what the union of all cells covers (vorAreaForTimingState, made when asked),
// up to the rounding of crossings. Filling only the polygons that meet the area drawn leaves
// every pixel in it as filling them all would. A new canvas size or footer makes every cell
// again, keeping what was seen of the members (the others are listed anew only where the
// border now divides them otherwise); a change outside the canvas makes everything again.
//
// Pruning: the part of the canvas on b's side of the separator lies at least half the gap
// between the two rectangles (their largest distance along an axis) away from a, less the
// integer rounding of its corners. So once a cell is known to lie within R of a (made with
// a's nearest other-state objects first), no object further than 2 (R + slack) away can cut
// it, and it is left out. Objects that reach outside the canvas are never left out. The
// clipping library rounds crossings within the bands between all corners it was given, so a
// pruned cell may differ from the cell cut by everything by a point's rounding.
//
// The clip of a cell: of the objects within 2 (R + slack) beyond the first estimate's, only
// those whose cut meets the estimate (regioncuts::cutMeets, with the slack) are clipped with:
// one that misses the estimate misses the cell inside it, so it would only add corners to
// the library's bands. Clipping with every object in reach made a frame cost what all their
// cuts cross: all of them, for a cell in open space beside a large diagram. Any cell cut by
// the first and some others is such an estimate too, so they are taken nearest first, a batch
// at a time, and the rest asked again of each smaller estimate (regioncuts::CellShape rules
// most out without their cut): what is clipped with at last is what meets the cell, not what
// met its first estimate. The result is the same cell; only the bands, and so the rounding of
// a crossing, may differ.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "core/RunStateRevision.h"
#include "core/geometry/PlacementGrid.h"
#include "core/kivDiagramm.h"
#include "objects/ColorIdentifiers.h"
#include "objects/RegionCuts.h"
#include "objects/polygon/VtxClipper.h"
#include "objects/polygon/VtxPolygon.h"
#include "platform/graphics/Context.h"

namespace {

constexpr double kMargin = 12;
constexpr double kHeaderBand = 30;
constexpr int kClipUnion = 1, kClipDifference = 2;
constexpr int kFillEvenOdd = 0, kFillNonZero = 1;
constexpr int32_t kStateRunning = 1, kStateDone = 2, kStateFailed = 4;

void add(VtxPolygon& poly, double x, double y) {
    poly.addPoint(static_cast<int64_t>(std::trunc(x)), static_cast<int64_t>(std::trunc(y)));
}

}  // namespace

std::shared_ptr<VtxPolygon> kivDiagramm::vorDiagrammArea() {
    const double W = rect().width, H = rect().height, F = footerHeight();
    auto poly = VtxPolygon::polygon();
    add(*poly, kMargin, kMargin + kHeaderBand);
    add(*poly, W - kMargin, kMargin + kHeaderBand);
    add(*poly, W - kMargin, H - kMargin - F);
    add(*poly, kMargin, H - kMargin - F);
    return poly;
}

std::shared_ptr<VtxPolygon> kivDiagramm::vorAreaFor(const platform::Rect& ra, const platform::Rect& rb) {
    return VtxPolygon::polygonFromPath(regioncuts::cutPath(rect().width, rect().height, ra, rb));
}

int32_t kivDiagramm::vorTimingState(const std::shared_ptr<kivObject>& obj, int32_t mode) {
    const int32_t state = obj->timingState(mode);
    // A folder shows only its failure.
    if (obj->kivType() == ObjectTypeFolder && state != kStateFailed) return 0;
    return state;
}

// The kept regions of a diagram, one per state, mode and layer drawn (see the top of the file).
// Besides the cells and tiles, an entry keeps what an update needs so that it costs what
// changed: the members as last seen, the other-state members bucketed by place, the cells
// bucketed by the area within their reach, and the objects reported changed since.
struct TimingRegionCache {
    struct Cell {
        platform::Rect rect;
        double reach = 0;          // a change of an object within this gap can change the cell
        bool everyCutter = false;  // cut by every other object (it reaches outside the canvas)
        std::optional<VtxPolygonList> polygons;
        uint64_t tile = 0;
        uint64_t order = 0;             // the member's place in the diagram
        std::vector<uint64_t> buckets;  // where reachBuckets lists it (none: in `wide`)
    };
    struct Seen {
        platform::Rect rect;
        bool in = false;
        uint64_t order = 0;
        uint64_t pass = 0;  // the last walk over every member that met it
    };
    struct Tile {
        std::optional<VtxPolygonList> polygons;          // the union of its cells
        std::vector<platform::Rect> bounds;              // of each of its polygons
        std::map<uint64_t, const kivObject*> members;    // its cells, by place
        bool dirty = true;
    };
    // The members in another state: by place, and bucketed by the cells their rects meet.
    struct Others {
        struct Item {
            platform::Rect rect;
            uint64_t order = 0;
            uint64_t stamp = 0;
        };
        std::unordered_map<const kivObject*, Item> items;
        std::map<uint64_t, const kivObject*> byOrder;
        std::unordered_map<uint64_t, std::vector<const kivObject*>> cells;
        std::map<uint64_t, const kivObject*> outside;  // reaching outside the canvas, by place
        uint64_t query = 0;
    };
    struct Entry {
        int32_t state = 0, mode = 0;
        int64_t layer = 0;
        uint64_t revision = 0, unattributed = 0;
        double width = 0, height = 0, footer = 0;
        bool made = false;
        uint64_t pass = 0;
        std::unordered_set<const kivObject*> reported;  // changed since the last update
        std::unordered_map<const kivObject*, Seen> seen;
        std::unordered_map<const kivObject*, Cell> cells;
        std::map<uint64_t, Tile> tiles;
        std::map<uint64_t, const kivObject*> order;  // the objects in the state, by place
        Others others;
        std::unordered_map<uint64_t, std::vector<const kivObject*>> reachBuckets;
        std::unordered_set<const kivObject*> wide, everyCutters;
        // What drawing fills: the tiles' unions, with each polygon's bounds.
        std::optional<VtxPolygonList> drawn;
        std::vector<platform::Rect> bounds;
        // The union of every cell, made when asked.
        bool wholeMade = false;
        std::optional<VtxPolygonList> whole;
    };
    std::vector<Entry> entries;
};

namespace {

constexpr double kRegionCell = 256;
// The rounding of a separator's corners to integers, with room to spare.
constexpr double kRegionSlack = 4;
// Nearest objects wanted for the first estimate of a cell.
constexpr std::size_t kRegionFirstNeighbours = 8;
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

void regionOthersErase(RegionOthers& others, const kivObject* o, double W, double H) {
    auto it = others.items.find(o);
    if (it == others.items.end()) return;
    others.byOrder.erase(it->second.order);
    regionOthersUnplace(others, o, it->second.rect, it->second.order, W, H);
    others.items.erase(it);
}

// The other-state objects listed for a canvas of `w` x `h` moved to where a canvas of W x H
// lists them: only those the border now divides otherwise change their list.
void regionOthersRefit(RegionOthers& others, double w, double h, double W, double H) {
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

}  // namespace

std::optional<VtxPolygonList> kivDiagramm::vorCellFor(const platform::Rect& a, const std::vector<platform::Rect>& others,
                                                      const std::vector<uint32_t>& cutters) {
    auto clipper = VtxClipper::clipper();
    clipper->addSubjectPolygon(vorDiagrammArea());
    for (uint32_t b : cutters) {
        if (auto cut = vorAreaFor(a, others[b])) clipper->addClippingPolygon(cut);
    }
    return clipper->executeClipType(kClipDifference, kFillEvenOdd, kFillNonZero);
}

namespace {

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

// The union of cells in the given order, as one region: nothing without a cell.
std::optional<VtxPolygonList> regionUnionOf(const std::vector<const VtxPolygonList*>& cells) {
    if (cells.empty()) return std::nullopt;
    if (cells.size() == 1) return *cells.front();
    auto clipper = VtxClipper::clipper();
    clipper->addSubjectPolygons(*cells.front());
    for (std::size_t i = 1; i < cells.size(); ++i) clipper->addClippingPolygons(*cells[i]);
    return clipper->executeClipType(kClipUnion, kFillNonZero, kFillNonZero);
}

}  // namespace

std::optional<VtxPolygonList> kivDiagramm::vorComputeAreaForTimingState(int32_t state, int32_t mode, int64_t layer) {
    // Brings the kept entry up to date and answers the union of all its cells.
    const std::vector<platform::Rect>* unused = nullptr;
    vorKeptAreaForTimingState(state, mode, layer, &unused);
    for (auto& e : timingRegions_->entries) {
        if (e.state != state || e.mode != mode || e.layer != layer) continue;
        if (!e.wholeMade) {
            std::vector<const VtxPolygonList*> cells;
            for (const auto& [order, o] : e.order) {
                auto it = e.cells.find(o);
                if (it != e.cells.end() && it->second.polygons) cells.push_back(&*it->second.polygons);
            }
            e.whole = regionUnionOf(cells);
            e.wholeMade = true;
        }
        return e.whole;
    }
    return std::nullopt;
}

namespace {

// Whether a change of `obj` is still to be looked at by the kept regions.
bool regionLeavingPending(const TimingRegionCache& regions, const kivObject* obj) {
    for (const auto& e : regions.entries)
        if (e.reported.count(obj) != 0) return true;
    return false;
}

}  // namespace

void kivDiagramm::markTimingRegions(const kivObject* obj) {
    runstate::bump();
    if (!timingRegions_ || !obj) return;
    for (auto& e : timingRegions_->entries) e.reported.insert(obj);
}

void kivDiagramm::timingRegionsObjectChanged(const kivObject* obj) {
    if (!timingRegions_) {
        runstate::bump();
        return;
    }
    // An object that names this diagram without being its member (yet) may be shown by
    // another: that change is of unknown reach. But a member that has just left, and whose
    // leaving the kept regions are still to look at, is shown by none: its change is this
    // diagram's, like a member's (deleting an object changes it after it left).
    const bool member = obj && placementGrid_ && placementGrid_->entry(obj);
    if (!member && !(obj && regionLeavingPending(*timingRegions_, obj))) {
        runstate::changed();
        return;
    }
    markTimingRegions(obj);
}

void runstate::objectChanged(const kivObject& obj) {
    if (auto d = obj.diagrammRef().lock()) {
        d->memberRunStateChanged(obj);
        d->timingRegionsObjectChanged(&obj);
    } else {
        runstate::bump();  // a member always names its diagram: no kept region shows it
    }
}

namespace {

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
};

// Clips the cell with every candidate whose cut meets it: those met by the current estimate,
// nearest first, a batch at a time; each estimate made is as good as the first, so the rest
// are asked again of it and most drop out. `cutters` made the estimate and gets those added.
template <class CutBy>
void regionRefine(TimingRegionCache::Cell& cell, const RegionCandidate* begin, const RegionCandidate* end,
                  std::vector<const kivObject*>& cutters, double W, double H, CutBy& cutBy) {
    constexpr auto slack = static_cast<ClipperLib::cInt>(kRegionSlack);
    const platform::Rect& a = cell.rect;
    struct Meeting {
        const kivObject* object;
        double gap;
        ClipperLib::Path cut;
    };
    std::vector<Meeting> meeting;
    {
        const regioncuts::CellShape shape(*cell.polygons, a, slack);
        for (const RegionCandidate* c = begin; c != end; ++c) {
            if (!shape.mayMeet(*c->rect)) continue;
            ClipperLib::Path cut = regioncuts::cutPath(W, H, a, *c->rect);
            if (shape.meets(cut)) meeting.push_back({c->object, c->gap, std::move(cut)});
        }
    }
    std::stable_sort(meeting.begin(), meeting.end(), [](const Meeting& x, const Meeting& y) { return x.gap < y.gap; });
    std::size_t batch = std::max(kRegionFirstNeighbours, cutters.size());
    while (!meeting.empty()) {
        const std::size_t taken = std::min(batch, meeting.size());
        for (std::size_t i = 0; i < taken; ++i) cutters.push_back(meeting[i].object);
        meeting.erase(meeting.begin(), meeting.begin() + static_cast<std::ptrdiff_t>(taken));
        cell.polygons = cutBy(a, cutters);
        if (meeting.empty() || !cell.polygons || cell.polygons->empty()) return;
        const regioncuts::CellShape shape(*cell.polygons, a, slack);
        std::erase_if(meeting, [&](const Meeting& m) { return !shape.meets(m.cut); });
        batch *= 2;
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
    std::vector<const kivObject*> cutters = first;
    cell.polygons = cutBy(a, cutters);
    if (!cell.polygons || cell.polygons->empty() || first.size() == othersCount) return;
    const double cutReach = 2 * (regionFarthest(*cell.polygons, a) + kRegionSlack);
    cell.reach = std::max(cell.reach, cutReach);
    std::vector<const kivObject*> near = first;
    regionGather(others, a, cutReach, near);
    if (near.size() == first.size()) return;
    // The first stay: the estimate is what their cuts left, so it cannot tell which of them
    // matter (one may be all that removes a pocket the others enclose).
    std::vector<RegionCandidate> rest;
    rest.reserve(near.size() - first.size());
    for (std::size_t i = first.size(); i < near.size(); ++i) {
        const platform::Rect& b = others.items.at(near[i]).rect;
        rest.push_back({near[i], &b, regionGap(a, b)});
    }
    auto begin = rest.begin();
    for (double ring = 4 * reach; begin != rest.end(); ring *= 4) {
        const auto end = std::partition(begin, rest.end(), [&](const RegionCandidate& c) { return c.gap <= ring; });
        if (end == begin) continue;
        regionRefine(cell, &*begin, &*begin + (end - begin), cutters, W, H, cutBy);
        if (!cell.polygons || cell.polygons->empty()) return;
        begin = end;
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

const std::optional<VtxPolygonList>& kivDiagramm::vorKeptAreaForTimingState(int32_t state, int32_t mode, int64_t layer,
                                                                             const std::vector<platform::Rect>** bounds) {
    // Answers the drawn form: the union of the cells of each tile, which together cover what
    // the union of all cells covers (filled by the non-zero rule, overlaps count once).
    if (!timingRegions_) timingRegions_ = std::make_shared<TimingRegionCache>();
    const uint64_t revision = runstate::revision();
    const double W = rect().width, H = rect().height, F = footerHeight();
    TimingRegionCache::Entry* entry = nullptr;
    for (auto& e : timingRegions_->entries) {
        if (e.state == state && e.mode == mode && e.layer == layer) entry = &e;
    }
    if (!entry) {
        entry = &timingRegions_->entries.emplace_back();
        entry->state = state, entry->mode = mode, entry->layer = layer;
    }
    if (bounds) *bounds = &entry->bounds;
    if (entry->made && entry->revision == revision && entry->width == W && entry->height == H && entry->footer == F)
        return entry->drawn;
    TimingRegionCache::Entry& e = *entry;

    // The members to look at: those reported changed; every member, compared with what was
    // seen, when something changed that no member reported; every member made afresh when
    // the canvas changed.
    const PlacementGrid& grid = placementGrid();
    bool everything = !e.made;
    // A new canvas size or footer makes every cell again, with the members as they were seen:
    // the others are listed for the new border, and what changed besides is compared as usual.
    const bool resized = e.made && (e.width != W || e.height != H || e.footer != F);
    if (resized) regionOthersRefit(e.others, e.width, e.height, W, H);
    const bool walk = e.unattributed != runstate::unattributed() || grid.size() != kivObjects_.size();
    struct Now {
        const kivObject* object;
        kivObject* member;               // null: no longer a member
        uint64_t order;
        TimingRegionCache::Seen* seen;  // as last seen; null: not seen
    };
    std::vector<Now> candidates;
    auto seenOf = [&](const kivObject* o) -> TimingRegionCache::Seen* {
        auto it = e.seen.find(o);
        return it == e.seen.end() ? nullptr : &it->second;
    };
    auto collect = [&] {
        candidates.clear();
        if (everything) regionForgetAll(e);
        if (everything || walk) {
            const uint64_t pass = ++e.pass;
            candidates.reserve(kivObjects_.size());
            // A member listed twice is looked at once (only then is the grid smaller).
            const bool twice = grid.size() != kivObjects_.size();
            std::unordered_set<const kivObject*> visited;
            std::size_t met = 0;
            for (const auto& o : kivObjects_) {
                const PlacementGrid::Entry* g = grid.entry(o.get());
                if (!g || (twice && !visited.insert(o.get()).second)) continue;
                TimingRegionCache::Seen* seen = seenOf(o.get());
                if (seen) seen->pass = pass, ++met;
                candidates.push_back({o.get(), o.get(), g->order, seen});
            }
            // What was seen and is not a member now is gone.
            if (met != e.seen.size())
                for (auto& [o, seen] : e.seen)
                    if (seen.pass != pass) candidates.push_back({o, nullptr, 0, &seen});
            return;
        }
        candidates.reserve(e.reported.size());
        // A reported object may be gone: only the grid, which holds live members, is asked.
        for (const kivObject* o : e.reported) {
            const PlacementGrid::Entry* g = grid.entry(o);
            candidates.push_back({o, g ? g->object : nullptr, g ? g->order : 0, seenOf(o)});
        }
    };

    // Compares the candidates with what was seen; `changed` gets every rect where an object of
    // another state came or went (only those cut cells), `remade` the members whose cell is
    // made anew.
    std::vector<platform::Rect> changed;
    std::vector<const kivObject*> remade;
    auto compare = [&] {
        changed.clear();
        remade.clear();
        for (const Now& c : candidates) {
            std::optional<TimingRegionCache::Seen> now;
            if (c.member && c.member->kivType() != ObjectTypeGroup && c.member->isInLayer(layer)) {
                const bool in = vorTimingState(c.member->shared_from_this(), mode) == state;
                now = TimingRegionCache::Seen{c.member->rect(), in, c.order};
            }
            // Each candidate's own entry alone is erased or added below: the others' stay put.
            TimingRegionCache::Seen* const was = c.seen;
            if (was && now && was->rect == now->rect && was->in == now->in) {
                if (was->order != now->order) {
                    // Came back at another place: the same cell, listed by its new place.
                    if (now->in) {
                        e.order.erase(was->order);
                        e.order[now->order] = c.object;
                        auto cell = e.cells.find(c.object);
                        if (cell != e.cells.end()) {
                            TimingRegionCache::Tile& tile = e.tiles[cell->second.tile];
                            tile.members.erase(cell->second.order);
                            tile.members[now->order] = c.object;
                            cell->second.order = now->order;
                        }
                    } else {
                        const platform::Rect r = was->rect;
                        regionOthersErase(e.others, c.object, W, H);
                        regionOthersInsert(e.others, c.object, r, now->order, W, H);
                    }
                    was->order = now->order;
                }
                continue;
            }
            if (was) {
                if (!was->in) changed.push_back(was->rect);
                if (was->in) {
                    e.order.erase(was->order);
                    regionDropCell(e, c.object);
                } else {
                    regionOthersErase(e.others, c.object, W, H);
                }
                e.seen.erase(c.object);
            }
            if (!now) continue;
            if (!now->in) changed.push_back(now->rect);
            e.seen.emplace(c.object, TimingRegionCache::Seen{now->rect, now->in, now->order, e.pass});
            if (now->in) {
                e.order[now->order] = c.object;
                remade.push_back(c.object);
            } else {
                regionOthersInsert(e.others, c.object, now->rect, now->order, W, H);
            }
        }
    };
    collect();
    compare();
    if (!everything) {
        for (const auto& r : changed) {
            if (regionInsideCanvas(r, W, H)) continue;
            everything = true;  // a cell cut by every other object may change anywhere
            collect();
            compare();
            break;
        }
    }

    // Cells within reach of a change, and cells cut by every other object, are made again; all
    // of them on a resized canvas.
    {
        std::unordered_set<const kivObject*> marked(remade.begin(), remade.end());
        auto mark = [&](const kivObject* o) {
            if (marked.insert(o).second) remade.push_back(o);
        };
        if (resized && !everything)
            for (const auto& [order, o] : e.order) mark(o);
        for (const kivObject* o : e.everyCutters) mark(o);
        for (const kivObject* o : e.wide) {
            const TimingRegionCache::Cell& cell = e.cells.at(o);
            for (const auto& r : changed)
                if (regionGap(cell.rect, r) <= cell.reach) {
                    mark(o);
                    break;
                }
        }
        for (const auto& r : changed) {
            for (int64_t cx = regionCellOf(r.minX(), kRegionReachBucket); cx <= regionCellOf(r.maxX(), kRegionReachBucket); ++cx)
                for (int64_t cy = regionCellOf(r.minY(), kRegionReachBucket); cy <= regionCellOf(r.maxY(), kRegionReachBucket); ++cy) {
                    auto bucket = e.reachBuckets.find(regionKey(cx, cy));
                    if (bucket == e.reachBuckets.end()) continue;
                    for (const kivObject* o : bucket->second) {
                        const TimingRegionCache::Cell& cell = e.cells.at(o);
                        if (regionGap(cell.rect, r) <= cell.reach) mark(o);
                    }
                }
        }
    }

    const double span = std::hypot(W, H) + kRegionCell;
    std::vector<const kivObject*> first;
    std::vector<platform::Rect> cutterRects;
    std::vector<uint32_t> cutterIndexes;
    // The cell cut by the given other-state objects, taken in the diagram's order.
    auto cellCutBy = [&](const platform::Rect& a, std::vector<const kivObject*>& cutters) {
        std::sort(cutters.begin(), cutters.end(),
                  [&](const kivObject* x, const kivObject* y) { return e.others.items.at(x).order < e.others.items.at(y).order; });
        cutterRects.clear();
        cutterIndexes.clear();
        for (const kivObject* o : cutters) {
            cutterIndexes.push_back(static_cast<uint32_t>(cutterRects.size()));
            cutterRects.push_back(e.others.items.at(o).rect);
        }
        return vorCellFor(a, cutterRects, cutterIndexes);
    };
    for (const kivObject* o : remade) {
        const TimingRegionCache::Seen& seen = e.seen.at(o);
        regionDropCell(e, o);
        TimingRegionCache::Cell cell;
        cell.rect = seen.rect;
        cell.order = seen.order;
        cell.tile = regionTileOf(seen.rect);
        const platform::Rect& a = seen.rect;
        if (!regionInsideCanvas(a, W, H)) {
            cell.everyCutter = true;
            first.clear();
            for (const auto& [order, other] : e.others.byOrder) first.push_back(other);
            cell.polygons = cellCutBy(a, first);
        } else {
            regionCutInside(cell, e.others, span, W, H, cellCutBy);
        }
        regionPlaceCell(e, o, std::move(cell));
    }

    // Each changed tile unites its cells again, in the diagram's order.
    bool tilesChanged = !e.made;
    std::vector<const VtxPolygonList*> members;
    for (auto it = e.tiles.begin(); it != e.tiles.end();) {
        TimingRegionCache::Tile& tile = it->second;
        if (tile.dirty) {
            tilesChanged = true;
            members.clear();
            for (const auto& [order, o] : tile.members) {
                const auto& cell = e.cells.at(o);
                if (cell.polygons) members.push_back(&*cell.polygons);
            }
            tile.polygons = regionUnionOf(members);
            tile.dirty = false;
            tile.bounds.clear();
            if (tile.polygons)
                for (const auto& poly : *tile.polygons) tile.bounds.push_back(regionBoundsOf(poly));
        }
        if (!tile.polygons && tile.members.empty()) it = e.tiles.erase(it);
        else ++it;
    }

    if (tilesChanged) {
        e.drawn.reset();
        e.bounds.clear();
        if (!e.cells.empty()) {
            for (const auto& [key, tile] : e.tiles) {
                if (!tile.polygons) continue;
                if (!e.drawn) e.drawn.emplace();
                e.drawn->insert(e.drawn->end(), tile.polygons->begin(), tile.polygons->end());
                e.bounds.insert(e.bounds.end(), tile.bounds.begin(), tile.bounds.end());
            }
        }
    }
    // Emptied one by one: clear() would wipe buckets sized for every member after a walk.
    while (!e.reported.empty()) e.reported.erase(e.reported.begin());
    e.made = true;
    e.revision = revision;
    e.unattributed = runstate::unattributed();
    e.width = W, e.height = H, e.footer = F;
    e.wholeMade = false;
    e.whole.reset();
    return e.drawn;
}

std::optional<VtxPolygonList> kivDiagramm::vorAreaForTimingState(int32_t state, int32_t mode, int64_t layer) {
    return vorComputeAreaForTimingState(state, mode, layer);
}

std::optional<VtxPolygonList> kivDiagramm::vorAreaForTimingState(int32_t state) {
    return vorAreaForTimingState(state, timingMode(), activeLayer());
}

void kivDiagramm::vorPathForAreas(const VtxPolygonList& areas, platform::gfx::Context& ctx) {
    for (const auto& poly : areas) {
        if (!poly) continue;
        const auto path = poly->path();
        for (std::size_t i = 0; i < path.size(); ++i) {
            const auto x = static_cast<double>(path[i].X), y = static_cast<double>(path[i].Y);
            if (i == 0) ctx.moveTo(x, y);
            else ctx.lineTo(x, y);
        }
    }
}

void kivDiagramm::vorPathDraw(platform::gfx::Context& ctx, int64_t layer) { vorPathDraw(ctx, layer, std::nullopt); }

void kivDiagramm::vorPathDraw(platform::gfx::Context& ctx, int64_t layer, const std::optional<platform::Rect>& area) {
    if (!isTacticalColoring()) return;
    // Running regions are painted over done ones.
    const std::pair<int32_t, std::pair<int32_t, double>> passes[] = {{kStateDone, {ctDone, 0.15}},
                                                                      {kStateRunning, {ctActive, 0.3}}};
    // A polygon that does not meet the area adds nothing inside it, whatever its winding.
    const bool clipped = area.has_value();
    const platform::Rect wanted = clipped ? area->inset(-2, -2) : platform::Rect{};
    for (const auto& [state, paint] : passes) {
        const std::vector<platform::Rect>* bounds = nullptr;
        const auto& region = vorKeptAreaForTimingState(state, timingMode(), layer, &bounds);
        if (!region) continue;
        VtxPolygonList shown;
        const VtxPolygonList* drawn = &*region;
        if (clipped) {
            for (std::size_t i = 0; i < region->size(); ++i) {
                const platform::Rect& b = (*bounds)[i];
                if (b.maxX() >= wanted.minX() && b.minX() <= wanted.maxX() && b.maxY() >= wanted.minY() &&
                    b.minY() <= wanted.maxY())
                    shown.push_back((*region)[i]);
            }
            if (shown.empty()) continue;
            drawn = &shown;
        }
        ctx.setFillColor(getColor(paint.first).color.withAlpha(paint.second));
        ctx.beginPath();
        vorPathForAreas(*drawn, ctx);
        ctx.fill(platform::gfx::FillRule::NonZero);
    }
}
