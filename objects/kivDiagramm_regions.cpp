// Timing-state regions: every object of a layer owns a cell, the working area less the part
// of the canvas on the far side of a separator from each object in another state; the cells
// of one state are united. Nothing is cached: every drawing computes them afresh.
#include <cmath>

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

std::optional<VtxPolygonList> kivDiagramm::vorAreaForTimingState(int32_t state, int32_t mode, int64_t layer) {
    std::vector<std::shared_ptr<kivObject>> in, out;
    for (const auto& o : kivObjects()) {
        if (o->kivType() == ObjectTypeGroup || !o->isInLayer(layer)) continue;
        (vorTimingState(o, mode) == state ? in : out).push_back(o);
    }
    auto clipper = VtxClipper::clipper();
    std::vector<VtxPolygonList> cells;
    for (const auto& a : in) {
        clipper->clear();
        clipper->addSubjectPolygon(vorDiagrammArea());
        for (const auto& b : out) {
            if (auto cut = vorAreaFor(a->rect(), b->rect())) clipper->addClippingPolygon(cut);
        }
        if (auto cell = clipper->executeClipType(kClipDifference, kFillEvenOdd, kFillNonZero)) {
            if (cells.empty()) cells.reserve(10);
            cells.push_back(std::move(*cell));
        }
    }
    if (cells.empty()) return std::nullopt;
    if (cells.size() == 1) return cells.front();
    clipper->clear();
    clipper->addSubjectPolygons(cells.front());
    for (std::size_t i = 1; i < cells.size(); ++i) clipper->addClippingPolygons(cells[i]);
    return clipper->executeClipType(kClipUnion, kFillNonZero, kFillNonZero);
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

void kivDiagramm::vorPathDraw(platform::gfx::Context& ctx, int64_t layer) {
    if (!isTacticalColoring()) return;
    // Running regions are painted over done ones.
    const std::pair<int32_t, std::pair<int32_t, double>> passes[] = {{kStateDone, {ctDone, 0.15}},
                                                                      {kStateRunning, {ctActive, 0.3}}};
    for (const auto& [state, paint] : passes) {
        auto region = vorAreaForTimingState(state, timingMode(), layer);
        if (!region) continue;
        ctx.setFillColor(getColor(paint.first).color.withAlpha(paint.second));
        ctx.beginPath();
        vorPathForAreas(*region, ctx);
        ctx.fill(platform::gfx::FillRule::NonZero);
    }
}
