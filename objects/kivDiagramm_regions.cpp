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
// diagram. While no member is in an entry's state, members that moved (a dragged selection),
// came or went without one of them entering it (a paste) are not listed one by one: there is
// no cell for them to cut; the next update that may make one compares every member first.
// Drawing fills the tiles' unions that meet the area drawn, by the non-zero rule, so what
// several tiles cover is filled once: they cover what the union of all cells covers
// (vorAreaForTimingState, made when asked), up to the rounding of crossings. Filling only the polygons that meet the area drawn leaves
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
// met its first estimate. Where the first search ends with a ring of more than twice the
// nearest wanted (beside a grid it takes whole rows), the first estimate is cut by those
// nearest alone (by gap, then place) and the rest of the ring is asked of it: a new cell in
// open space beside a large diagram was clipped with all of them though most never reach it.
// The rings beyond the first estimate are searched by blocks of buckets: a block whose box,
// grown by the largest object, the estimate rules out (regioncuts::CellShape::mayMeet) is
// passed over whole, so the search costs the area the cell can reach, not the square of its
// reach about the object (below a large grid, most of that square is the grid).
// The result is the same cell; only the bands, and so the rounding of a crossing, may differ.
// Ties of gap go by place, so a cell made again is the cell made afresh.
#include <algorithm>
#include <cmath>

#include "core/RunStateRevision.h"
#include "core/geometry/PlacementGrid.h"
#include "core/kivDiagramm.h"
#include "objects/ColorIdentifiers.h"
#include "objects/RegionCuts.h"
#include "objects/TimingRegionCache.h"
#include "objects/TimingRegionUpdate.h"
#include "objects/polygon/VtxClipper.h"
#include "objects/polygon/VtxPolygon.h"
#include "platform/graphics/Context.h"

namespace {

constexpr double kMargin = 12;
constexpr double kHeaderBand = 30;
constexpr int kClipDifference = 2;
constexpr int kFillEvenOdd = 0, kFillNonZero = 1;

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
    if (obj->kivType() == ObjectTypeFolder && state != TimingStateFailed) return TimingStateNone;
    return state;
}


std::optional<VtxPolygonList> kivDiagramm::vorCellFor(const platform::Rect& a, const std::vector<platform::Rect>& others,
                                                      const std::vector<uint32_t>& cutters) {
    auto clipper = VtxClipper::clipper();
    clipper->addSubjectPolygon(vorDiagrammArea());
    for (uint32_t b : cutters) {
        if (auto cut = vorAreaFor(a, others[b])) clipper->addClippingPolygon(cut);
    }
    return clipper->executeClipType(kClipDifference, kFillEvenOdd, kFillNonZero);
}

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
            e.whole = TimingRegionUpdate::unionOf(cells);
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

void kivDiagramm::markTimingRegions(const kivObject* obj, bool moved) {
    runstate::bump();
    if (!timingRegions_ || !obj) return;
    for (auto& e : timingRegions_->entries) {
        // While nothing is in the entry's state, its update drops reports of moves alone and
        // compares every member at the next one that may make a cell (TimingRegionUpdate::run):
        // a move is that mark at once, with no look-up (a dragged selection moves every member).
        if (moved && e.order.empty() && e.cells.empty()) {
            e.othersBehind = true;
            continue;
        }
        auto [it, added] = e.reported.try_emplace(obj, moved);
        if (!added) it->second = it->second && moved;
    }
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
    const PlacementGrid& grid = placementGrid();
    const bool walk = entry->unattributed != runstate::unattributed() || grid.size() != kivObjects_.size();
    auto stateOf = [&](kivObject& member) -> std::optional<bool> {
        if (member.kivType() == ObjectTypeGroup || !member.isInLayer(layer)) return std::nullopt;
        return vorTimingState(member.shared_from_this(), mode) == state;
    };
    TimingRegionUpdate(*entry, kivObjects_, grid, {W, H, F}, walk, stateOf,
                       [this](const platform::Rect& a, const std::vector<platform::Rect>& others,
                              const std::vector<uint32_t>& cutters) { return vorCellFor(a, others, cutters); })
        .run();
    entry->revision = revision;
    entry->unattributed = runstate::unattributed();
    return entry->drawn;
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
    const std::pair<int32_t, std::pair<int32_t, double>> passes[] = {{TimingStateDone, {ctDone, 0.15}},
                                                                      {TimingStateRunning, {ctActive, 0.3}}};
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
