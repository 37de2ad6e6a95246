// Timing-state regions: every object of a layer owns a cell, the working area less the part
// of the canvas on the far side of a separator from each object in another state; the cells
// of one state are united.
//
// Kept: a region is made once and kept with the run-state revision (core/RunStateRevision.h)
// it was made at, the canvas size and the footer; any change of a timing, a member's rect or
// layers, or the membership makes it again. Drawing fills only the region's polygons that
// meet the area being drawn, which leaves every pixel as the whole fill would.
//
// Pruning: the part of the canvas on b's side of the separator lies at least half the gap
// between the two rectangles (their largest distance along an axis) away from a, less the
// integer rounding of its corners. So once a cell is known to lie within R of a (made with
// a's nearest other-state objects first), no object further than 2 (R + slack) away can cut
// it: it is left out of the clip, and the cell comes out as the cut by all of them would.
// Objects that reach outside the canvas are never left out.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/RunStateRevision.h"
#include "core/kivDiagramm.h"
#include "objects/ColorIdentifiers.h"
#include "objects/polygon/VtxClipper.h"
#include "objects/polygon/VtxPolygon.h"
#include "platform/graphics/Context.h"

namespace {

constexpr double kMargin = 12;
constexpr double kHeaderBand = 30;
constexpr int kClipUnion = 1, kClipDifference = 2;
constexpr int kFillEvenOdd = 0, kFillNonZero = 1;
constexpr int32_t kStateRunning = 1, kStateDone = 2, kStateFailed = 4;

struct P {
    double x, y;
};

// The perpendicular bisector of p and q. Where it is undefined (p equals q, which only a
// zero gap makes) the caller runs straight instead.
struct Bisector {
    P m, d;  // midpoint, q - p
    double xAtY(double y) const { return m.x - (y - m.y) * d.y / d.x; }
    double yAtX(double x) const { return m.y - (x - m.x) * d.x / d.y; }
};
Bisector bisector(P p, P q) { return {{(p.x + q.x) / 2, (p.y + q.y) / 2}, {q.x - p.x, q.y - p.y}}; }

// One end of a side separator: a facing-corner pair limited to the gap g. `low` is the top or
// left end (the smaller coordinate is raised), else the larger is lowered.
struct End {
    double a, b;  // the pair's coordinates after limiting (a's corner, b's corner)
    bool straight;
    double mean() const { return (a + b) / 2; }
};
End limitEnd(double a, double b, double g, bool low) {
    End e{a, b, a == b};
    if (a != b && std::fabs(a - b) > g) {
        if (low) (a < b ? e.a : e.b) = std::max(a, b) - g;
        else (a > b ? e.a : e.b) = std::min(a, b) + g;
    }
    // With no gap the limited corners coincide and the bisector is undefined: run straight.
    if (e.a == e.b) e.straight = true;
    return e;
}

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
    const double W = rect().width, H = rect().height;
    const double ax = ra.minX(), ay = ra.minY(), aR = ra.maxX(), aB = ra.maxY();
    const double bx = rb.minX(), by = rb.minY(), bR = rb.maxX(), bB = rb.maxY();
    auto poly = VtxPolygon::polygon();
    auto& v = *poly;

    // Diagonal cases: the bisector of the two nearest corners cuts off b's canvas corner.
    if (aR < bx && bB < ay) {
        const auto l = bisector({aR, ay}, {bx, bB});
        add(v, l.xAtY(0), 0), add(v, W, l.yAtX(W)), add(v, W, 0);
        return poly;
    }
    if (aR < bx && aB < by) {
        const auto l = bisector({aR, aB}, {bx, by});
        add(v, W, H), add(v, W, l.yAtX(W)), add(v, l.xAtY(H), H);
        return poly;
    }
    if (bR < ax && bB < ay) {
        const auto l = bisector({ax, ay}, {bR, bB});
        add(v, 0, 0), add(v, 0, l.yAtX(0)), add(v, l.xAtY(0), 0);
        return poly;
    }
    if (bR < ax && aB < by) {
        const auto l = bisector({ax, aB}, {bR, by});
        add(v, 0, H), add(v, l.xAtY(H), H), add(v, 0, l.yAtX(0));
        return poly;
    }

    if (aR < bx || bR < ax) {
        // b to the right or to the left: a vertical middle line through the gap.
        const bool right = aR < bx;
        const double g = right ? bx - aR : ax - bR;
        const double ea = right ? aR : ax, eb = right ? bx : bR;  // the facing edges
        const double xm = (right ? aR : bR) + g / 2;
        const End top = limitEnd(ay, by, g, true), bottom = limitEnd(aB, bB, g, false);
        const double yT = top.mean(), yB = bottom.mean();
        auto xAt = [&](const End& e, double y) {
            return e.straight ? xm : bisector({ea, e.a}, {eb, e.b}).xAtY(y);
        };
        if (right) {
            add(v, xAt(top, 0), 0), add(v, xm, yT), add(v, xm, yB), add(v, xAt(bottom, H), H);
            add(v, W, H), add(v, W, 0);
        } else {
            add(v, 0, 0), add(v, 0, H), add(v, xAt(bottom, H), H), add(v, xm, yB), add(v, xm, yT);
            add(v, xAt(top, 0), 0);
        }
        return poly;
    }

    // b above or below (overlapping rectangles count as below): a horizontal middle line.
    const bool above = bB <= ay;
    const double g = above ? ay - bB : by - aB;
    const double ea = above ? ay : aB, eb = above ? bB : by;
    const double ym = above ? bB + g / 2 : (aB + by) / 2;
    const End left = limitEnd(ax, bx, g, true), right = limitEnd(aR, bR, g, false);
    const double xL = left.mean(), xR = right.mean();
    auto yAt = [&](const End& e, double x) {
        return e.straight ? ym : bisector({e.a, ea}, {e.b, eb}).yAtX(x);
    };
    if (above) {
        add(v, W, 0), add(v, 0, 0), add(v, 0, yAt(left, 0)), add(v, xL, ym), add(v, xR, ym);
        add(v, W, yAt(right, W));
    } else {
        add(v, W, yAt(right, W)), add(v, xR, ym), add(v, xL, ym), add(v, 0, yAt(left, 0));
        add(v, 0, H), add(v, W, H);
    }
    return poly;
}

int32_t kivDiagramm::vorTimingState(const std::shared_ptr<kivObject>& obj, int32_t mode) {
    const int32_t state = obj->timingState(mode);
    // A folder shows only its failure.
    if (obj->kivType() == ObjectTypeFolder && state != kStateFailed) return 0;
    return state;
}

// The kept regions of a diagram, one per state, mode and layer drawn.
struct TimingRegionCache {
    struct Entry {
        int32_t state = 0, mode = 0;
        int64_t layer = 0;
        uint64_t revision = 0;
        double width = 0, height = 0, footer = 0;
        std::optional<VtxPolygonList> region;
        std::vector<platform::Rect> bounds;  // of each polygon of `region`, in its order
    };
    std::vector<Entry> entries;
};

namespace {

constexpr double kRegionCell = 256;
// The rounding of a separator's corners to integers, with room to spare.
constexpr double kRegionSlack = 4;
// Nearest objects wanted for the first estimate of a cell.
constexpr std::size_t kRegionFirstNeighbours = 8;

// The largest distance along an axis between the two rectangles (negative when they overlap).
double regionGap(const platform::Rect& a, const platform::Rect& b) {
    return std::max({b.minX() - a.maxX(), a.minX() - b.maxX(), b.minY() - a.maxY(), a.minY() - b.maxY()});
}

double distanceToRect(double x, double y, const platform::Rect& r) {
    const double dx = std::max({r.minX() - x, 0.0, x - r.maxX()});
    const double dy = std::max({r.minY() - y, 0.0, y - r.maxY()});
    return std::hypot(dx, dy);
}

// The objects of the other states, bucketed by cell, found by their gap to a rectangle.
class RegionNeighbours {
public:
    RegionNeighbours(const std::vector<platform::Rect>& rects, double width, double height)
        : rects_(rects), stamp_(rects.size(), 0) {
        for (uint32_t i = 0; i < rects.size(); ++i) {
            const platform::Rect& r = rects[i];
            if (!insideCanvas(r, width, height)) {
                always_.push_back(i);
                continue;
            }
            for (int64_t cx = cell(r.minX()); cx <= cell(r.maxX()); ++cx)
                for (int64_t cy = cell(r.minY()); cy <= cell(r.maxY()); ++cy) cells_[key(cx, cy)].push_back(i);
        }
        span_ = std::hypot(width, height) + kRegionCell;
    }

    static bool insideCanvas(const platform::Rect& r, double width, double height) {
        return r.minX() >= 0 && r.minY() >= 0 && r.maxX() <= width && r.maxY() <= height;
    }
    double span() const { return span_; }
    std::size_t size() const { return rects_.size(); }

    // Adds to `found` (unsorted, without repeats) every object whose gap to `a` is at most `reach`,
    // and every object outside the canvas.
    void gather(const platform::Rect& a, double reach, std::vector<uint32_t>& found) {
        ++query_;
        for (uint32_t i : found) stamp_[i] = query_;
        auto take = [&](uint32_t i) {
            if (stamp_[i] == query_) return;
            stamp_[i] = query_;
            found.push_back(i);
        };
        for (uint32_t i : always_) take(i);
        const int64_t x0 = cell(a.minX() - reach), x1 = cell(a.maxX() + reach);
        const int64_t y0 = cell(a.minY() - reach), y1 = cell(a.maxY() + reach);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<int64_t>(cells_.size())) {
            for (const auto& [k, list] : cells_)
                for (uint32_t i : list)
                    if (regionGap(a, rects_[i]) <= reach) take(i);
            return;
        }
        for (int64_t cx = x0; cx <= x1; ++cx) {
            for (int64_t cy = y0; cy <= y1; ++cy) {
                auto it = cells_.find(key(cx, cy));
                if (it == cells_.end()) continue;
                for (uint32_t i : it->second)
                    if (regionGap(a, rects_[i]) <= reach) take(i);
            }
        }
    }

private:
    static int64_t cell(double v) { return static_cast<int64_t>(std::floor(v / kRegionCell)); }
    static uint64_t key(int64_t cx, int64_t cy) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
    }
    const std::vector<platform::Rect>& rects_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
    std::vector<uint32_t> always_;
    std::vector<uint64_t> stamp_;
    uint64_t query_ = 0;
    double span_ = 0;
};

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

std::optional<VtxPolygonList> kivDiagramm::vorComputeAreaForTimingState(int32_t state, int32_t mode, int64_t layer) {
    std::vector<platform::Rect> in, out;
    for (const auto& o : kivObjects()) {
        if (o->kivType() == ObjectTypeGroup || !o->isInLayer(layer)) continue;
        (vorTimingState(o, mode) == state ? in : out).push_back(o->rect());
    }
    if (in.empty()) return std::nullopt;
    const double W = rect().width, H = rect().height;
    RegionNeighbours near(out, W, H);
    std::vector<uint32_t> all(out.size());
    for (uint32_t i = 0; i < all.size(); ++i) all[i] = i;

    std::vector<VtxPolygonList> cells;
    std::vector<uint32_t> first, second;
    for (const auto& a : in) {
        std::optional<VtxPolygonList> cell;
        if (!RegionNeighbours::insideCanvas(a, W, H)) {
            cell = vorCellFor(a, out, all);
        } else {
            // A first estimate from the nearest objects, then every object that can still cut it.
            first.clear();
            for (double reach = kRegionCell;; reach *= 2) {
                near.gather(a, reach, first);
                if (first.size() >= kRegionFirstNeighbours || first.size() == out.size() || reach > near.span()) break;
            }
            std::sort(first.begin(), first.end());
            cell = vorCellFor(a, out, first);
            if (cell && !cell->empty() && first.size() < out.size()) {
                double reach = 0;
                for (const auto& poly : *cell) {
                    if (!poly) continue;
                    for (const auto& pt : poly->path())
                        reach = std::max(reach, distanceToRect(static_cast<double>(pt.X), static_cast<double>(pt.Y), a));
                }
                second = first;
                near.gather(a, 2 * (reach + kRegionSlack), second);
                if (second.size() != first.size()) {
                    std::sort(second.begin(), second.end());
                    cell = vorCellFor(a, out, second);
                }
            }
        }
        if (cell) {
            if (cells.empty()) cells.reserve(10);
            cells.push_back(std::move(*cell));
        }
    }
    if (cells.empty()) return std::nullopt;
    if (cells.size() == 1) return cells.front();
    auto clipper = VtxClipper::clipper();
    clipper->addSubjectPolygons(cells.front());
    for (std::size_t i = 1; i < cells.size(); ++i) clipper->addClippingPolygons(cells[i]);
    return clipper->executeClipType(kClipUnion, kFillNonZero, kFillNonZero);
}

const std::optional<VtxPolygonList>& kivDiagramm::vorKeptAreaForTimingState(int32_t state, int32_t mode, int64_t layer,
                                                                             const std::vector<platform::Rect>** bounds) {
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
    } else if (entry->revision == revision && entry->width == W && entry->height == H && entry->footer == F) {
        if (bounds) *bounds = &entry->bounds;
        return entry->region;
    }
    entry->region = vorComputeAreaForTimingState(state, mode, layer);
    entry->revision = revision;
    entry->width = W, entry->height = H, entry->footer = F;
    entry->bounds.clear();
    if (entry->region) {
        entry->bounds.reserve(entry->region->size());
        for (const auto& poly : *entry->region) {
            platform::Rect box;
            if (poly) {
                const auto path = poly->path();
                if (!path.empty()) {
                    ClipperLib::cInt x0 = path[0].X, x1 = x0, y0 = path[0].Y, y1 = y0;
                    for (const auto& pt : path) {
                        x0 = std::min(x0, pt.X), x1 = std::max(x1, pt.X);
                        y0 = std::min(y0, pt.Y), y1 = std::max(y1, pt.Y);
                    }
                    box = platform::Rect{static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1 - x0),
                                         static_cast<double>(y1 - y0)};
                }
            }
            entry->bounds.push_back(box);
        }
    }
    if (bounds) *bounds = &entry->bounds;
    return entry->region;
}

std::optional<VtxPolygonList> kivDiagramm::vorAreaForTimingState(int32_t state, int32_t mode, int64_t layer) {
    return vorKeptAreaForTimingState(state, mode, layer, nullptr);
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
    const std::optional<platform::Rect> wanted = area ? std::optional(area->inset(-2, -2)) : std::nullopt;
    for (const auto& [state, paint] : passes) {
        const std::vector<platform::Rect>* bounds = nullptr;
        const auto& region = vorKeptAreaForTimingState(state, timingMode(), layer, &bounds);
        if (!region) continue;
        VtxPolygonList shown;
        const VtxPolygonList* drawn = &*region;
        if (wanted) {
            for (std::size_t i = 0; i < region->size(); ++i) {
                const platform::Rect& b = (*bounds)[i];
                if (b.maxX() >= wanted->minX() && b.minX() <= wanted->maxX() && b.maxY() >= wanted->minY() &&
                    b.minY() <= wanted->maxY())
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
