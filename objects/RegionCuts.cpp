// The separator between two objects' rectangles and what it cuts off the canvas; and whether
// such a cut meets a cell, exactly in integers.
//
// The separator runs through the middle of the gap between the two rectangles, its ends
// along the bisectors of the facing corners, each corner pair first limited to the gap (so no
// end is steeper than 45 degrees from the middle line); rectangles apart on both axes are
// separated by the bisector of their nearest corners alone.
#include "objects/RegionCuts.h"

#include <algorithm>
#include <cmath>

namespace {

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

void add(ClipperLib::Path& path, double x, double y) {
    path.emplace_back(static_cast<int64_t>(std::trunc(x)), static_cast<int64_t>(std::trunc(y)));
}

using Wide = __int128;

Wide turn(const ClipperLib::IntPoint& o, const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) {
    return static_cast<Wide>(a.X - o.X) * (b.Y - o.Y) - static_cast<Wide>(a.Y - o.Y) * (b.X - o.X);
}

int sign(Wide v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

bool within(ClipperLib::cInt v, ClipperLib::cInt a, ClipperLib::cInt b) { return std::min(a, b) <= v && v <= std::max(a, b); }

bool onSegment(const ClipperLib::IntPoint& p, const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) {
    return turn(a, b, p) == 0 && within(p.X, a.X, b.X) && within(p.Y, a.Y, b.Y);
}

bool segmentsMeet(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, const ClipperLib::IntPoint& c,
                  const ClipperLib::IntPoint& d) {
    const int d1 = sign(turn(c, d, a)), d2 = sign(turn(c, d, b));
    const int d3 = sign(turn(a, b, c)), d4 = sign(turn(a, b, d));
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    return onSegment(a, c, d) || onSegment(b, c, d) || onSegment(c, a, b) || onSegment(d, a, b);
}

// Whether p lies within m of the segment ab. The square of the distance decides unless it lies
// within a hair of m squared; only there is the distance itself taken (as hypot gives it), so
// the answer is hypot's everywhere at a fraction of its cost.
bool withinOfSegment(const ClipperLib::IntPoint& p, const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b,
                     double m) {
    const double ax = static_cast<double>(a.X), ay = static_cast<double>(a.Y);
    const double dx = static_cast<double>(b.X) - ax, dy = static_cast<double>(b.Y) - ay;
    const double px = static_cast<double>(p.X) - ax, py = static_cast<double>(p.Y) - ay;
    const double length = dx * dx + dy * dy;
    const double t = length > 0 ? std::clamp((px * dx + py * dy) / length, 0.0, 1.0) : 0.0;
    const double ex = px - t * dx, ey = py - t * dy;
    const double square = ex * ex + ey * ey, limit = m * m;
    if (square < limit * (1 - 1e-9)) return true;
    if (square > limit * (1 + 1e-9)) return false;
    return std::hypot(ex, ey) <= m;
}

// Whether the segments meet or pass within `margin` of each other.
bool segmentsNear(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, const ClipperLib::IntPoint& c,
                  const ClipperLib::IntPoint& d, ClipperLib::cInt margin) {
    if (std::max(a.X, b.X) + margin < std::min(c.X, d.X) || std::max(c.X, d.X) + margin < std::min(a.X, b.X) ||
        std::max(a.Y, b.Y) + margin < std::min(c.Y, d.Y) || std::max(c.Y, d.Y) + margin < std::min(a.Y, b.Y))
        return false;
    if (segmentsMeet(a, b, c, d)) return true;
    const double m = static_cast<double>(margin);
    return withinOfSegment(a, c, d, m) || withinOfSegment(b, c, d, m) || withinOfSegment(c, a, b, m) ||
           withinOfSegment(d, a, b, m);
}

// Inside by the non-zero rule (the rule cuts are clipped by), or on the boundary.
bool insideOrOn(const ClipperLib::IntPoint& p, const ClipperLib::Path& path) {
    int winding = 0;
    const std::size_t n = path.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ClipperLib::IntPoint& a = path[i];
        const ClipperLib::IntPoint& b = path[(i + 1) % n];
        if (onSegment(p, a, b)) return true;
        if (a.Y <= p.Y) {
            if (b.Y > p.Y && turn(a, b, p) > 0) ++winding;
        } else if (b.Y <= p.Y && turn(a, b, p) < 0) {
            --winding;
        }
    }
    return winding != 0;
}

struct Box {
    ClipperLib::cInt x0, y0, x1, y1;
};

Box boxOf(const ClipperLib::Path& path) {
    Box b{path[0].X, path[0].Y, path[0].X, path[0].Y};
    for (const auto& pt : path) {
        b.x0 = std::min(b.x0, pt.X), b.x1 = std::max(b.x1, pt.X);
        b.y0 = std::min(b.y0, pt.Y), b.y1 = std::max(b.y1, pt.Y);
    }
    return b;
}

}  // namespace

namespace regioncuts {

ClipperLib::Path cutPath(double W, double H, const platform::Rect& ra, const platform::Rect& rb) {
    const double ax = ra.minX(), ay = ra.minY(), aR = ra.maxX(), aB = ra.maxY();
    const double bx = rb.minX(), by = rb.minY(), bR = rb.maxX(), bB = rb.maxY();
    ClipperLib::Path v;
    v.reserve(6);

    // Diagonal cases: the bisector of the two nearest corners cuts off b's canvas corner.
    if (aR < bx && bB < ay) {
        const auto l = bisector({aR, ay}, {bx, bB});
        add(v, l.xAtY(0), 0), add(v, W, l.yAtX(W)), add(v, W, 0);
        return v;
    }
    if (aR < bx && aB < by) {
        const auto l = bisector({aR, aB}, {bx, by});
        add(v, W, H), add(v, W, l.yAtX(W)), add(v, l.xAtY(H), H);
        return v;
    }
    if (bR < ax && bB < ay) {
        const auto l = bisector({ax, ay}, {bR, bB});
        add(v, 0, 0), add(v, 0, l.yAtX(0)), add(v, l.xAtY(0), 0);
        return v;
    }
    if (bR < ax && aB < by) {
        const auto l = bisector({ax, aB}, {bR, by});
        add(v, 0, H), add(v, l.xAtY(H), H), add(v, 0, l.yAtX(0));
        return v;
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
        return v;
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
    return v;
}

// Two closed paths whose edges never meet are apart, or one holds the other whole.
bool cutMeets(const ClipperLib::Path& cut, const VtxPolygonList& cell, ClipperLib::cInt margin) {
    if (cut.size() < 3) return true;
    const Box c = boxOf(cut);
    for (const auto& poly : cell) {
        if (!poly) continue;
        const ClipperLib::Path& path = poly->pathRef();
        if (path.empty()) continue;
        const Box p = boxOf(path);
        if (p.x1 + margin < c.x0 || c.x1 + margin < p.x0 || p.y1 + margin < c.y0 || c.y1 + margin < p.y0) continue;
        for (std::size_t i = 0; i < cut.size(); ++i) {
            const auto& a = cut[i];
            const auto& b = cut[(i + 1) % cut.size()];
            for (std::size_t j = 0; j < path.size(); ++j)
                if (segmentsNear(a, b, path[j], path[(j + 1) % path.size()], margin)) return true;
        }
        if (insideOrOn(path[0], cut) || (path.size() >= 3 && insideOrOn(cut[0], path))) return true;
    }
    return false;
}

}  // namespace regioncuts
