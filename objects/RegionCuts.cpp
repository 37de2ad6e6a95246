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
#include <limits>
#include <utility>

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

// Corners this far from the origin are left to the exact test: below it every product of the
// hull test is exact in a double.
constexpr ClipperLib::cInt kHullLimit = ClipperLib::cInt{1} << 24;

bool hullSized(const ClipperLib::IntPoint& p) {
    return p.X <= kHullLimit && p.X >= -kHullLimit && p.Y <= kHullLimit && p.Y >= -kHullLimit;
}

// The convex hull of pts[0..n) into out (room for 2n), counter-clockwise without repeats;
// answers its size. Sorts pts.
std::size_t hullInto(ClipperLib::IntPoint* pts, std::size_t n, ClipperLib::IntPoint* out) {
    std::sort(pts, pts + n, [](const auto& a, const auto& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
    n = static_cast<std::size_t>(std::unique(pts, pts + n) - pts);
    if (n < 3) {
        std::copy(pts, pts + n, out);
        return n;
    }
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        while (k >= 2 && turn(out[k - 2], out[k - 1], pts[i]) <= 0) --k;
        out[k++] = pts[i];
    }
    for (std::size_t i = n - 1, t = k + 1; i > 0; --i) {
        while (k >= t && turn(out[k - 2], out[k - 1], pts[i - 1]) <= 0) --k;
        out[k++] = pts[i - 1];
    }
    return k - 1;
}

struct Span {
    const ClipperLib::IntPoint* pts;
    std::size_t n;
};

// The normal of the edge from a to b.
std::pair<double, double> normalOf(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) {
    return {static_cast<double>(b.Y - a.Y), static_cast<double>(a.X - b.X)};
}

// The extent of the points along the normal.
std::pair<double, double> rangeAlong(double nx, double ny, Span s) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (std::size_t j = 0; j < s.n; ++j) {
        const double v = nx * static_cast<double>(s.pts[j].X) + ny * static_cast<double>(s.pts[j].Y);
        lo = std::min(lo, v), hi = std::max(hi, v);
    }
    return {lo, hi};
}

// Whether the extents along a normal of that length lie apart, more than m. Exact up to the
// final comparison, which has a point to spare.
bool rangesApart(std::pair<double, double> p, std::pair<double, double> q, double length, double m) {
    const double gap = std::max(q.first - p.second, p.first - q.second);
    return gap > 0 && gap > (m + 1) * length;
}

// Whether the line through an edge of `edges` has all of p on one side and all of q on the
// other, more than m apart (p and q convex, `edges` one of them).
bool edgeSeparates(Span edges, Span p, Span q, double m) {
    if (edges.n < 2) return false;
    for (std::size_t i = 0; i < edges.n; ++i) {
        const auto [nx, ny] = normalOf(edges.pts[i], edges.pts[(i + 1) % edges.n]);
        if (rangesApart(rangeAlong(nx, ny, p), rangeAlong(nx, ny, q), std::hypot(nx, ny), m)) return true;
    }
    return false;
}

// The largest distance from (x, y) to a point of r.
double farthest(double x, double y, const platform::Rect& r) {
    return std::hypot(std::max(x - r.minX(), r.maxX() - x), std::max(y - r.minY(), r.maxY() - y));
}

// The square of the distance between the boxes (r first, by its bounds).
double squareDistance(double rx0, double ry0, double rx1, double ry1, double x0, double y0, double x1, double y1) {
    const double dx = std::max({x0 - rx1, rx0 - x1, 0.0}), dy = std::max({y0 - ry1, ry0 - y1, 0.0});
    return dx * dx + dy * dy;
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

CellShape::CellShape(const VtxPolygonList& cell, const platform::Rect& a, ClipperLib::cInt margin)
    : cell_(cell), a_(a), margin_(margin) {
    ClipperLib::Path corners;
    for (const auto& poly : cell)
        if (poly) corners.insert(corners.end(), poly->pathRef().begin(), poly->pathRef().end());
    if (corners.empty() || !std::all_of(corners.begin(), corners.end(), hullSized)) return;
    hull_.resize(2 * corners.size());
    hull_.resize(hullInto(corners.data(), corners.size(), hull_.data()));
    // Its side of each of its edges, asked of every cut: made once.
    if (hull_.size() >= 2) {
        const Span hull{hull_.data(), hull_.size()};
        for (std::size_t i = 0; i < hull_.size(); ++i) {
            const auto [nx, ny] = normalOf(hull_[i], hull_[(i + 1) % hull_.size()]);
            const auto [lo, hi] = rangeAlong(nx, ny, hull);
            edges_.push_back({nx, ny, lo, hi, std::hypot(nx, ny)});
        }
    }
    // The cell's box in kReachSplit x kReachSplit parts, those that meet its hull kept, each
    // with what bounds the reach of its points.
    ClipperLib::cInt x0 = hull_[0].X, x1 = x0, y0 = hull_[0].Y, y1 = y0;
    for (const auto& p : hull_) x0 = std::min(x0, p.X), x1 = std::max(x1, p.X), y0 = std::min(y0, p.Y), y1 = std::max(y1, p.Y);
    const double m = static_cast<double>(margin);
    const double w = static_cast<double>(x1 - x0) / kReachSplit, h = static_cast<double>(y1 - y0) / kReachSplit;
    for (int i = 0; i < kReachSplit; ++i)
        for (int j = 0; j < kReachSplit; ++j) {
            Part part{static_cast<double>(x0) + i * w, static_cast<double>(y0) + j * h, 0, 0, 0, 0};
            part.x1 = i + 1 == kReachSplit ? static_cast<double>(x1) : part.x0 + w;
            part.y1 = j + 1 == kReachSplit ? static_cast<double>(y1) : part.y0 + h;
            const ClipperLib::IntPoint box[4] = {{static_cast<ClipperLib::cInt>(std::floor(part.x0)), static_cast<ClipperLib::cInt>(std::floor(part.y0))},
                                                 {static_cast<ClipperLib::cInt>(std::ceil(part.x1)), static_cast<ClipperLib::cInt>(std::floor(part.y0))},
                                                 {static_cast<ClipperLib::cInt>(std::ceil(part.x1)), static_cast<ClipperLib::cInt>(std::ceil(part.y1))},
                                                 {static_cast<ClipperLib::cInt>(std::floor(part.x0)), static_cast<ClipperLib::cInt>(std::ceil(part.y1))}};
            if (apartFromHull(box, 4, 0)) continue;
            part.reach = std::max({farthest(part.x0, part.y0, a), farthest(part.x1, part.y0, a), farthest(part.x0, part.y1, a),
                                   farthest(part.x1, part.y1, a)}) +
                         2 * m + 4;
            part.reachSquared = part.reach * part.reach;
            parts_.push_back(part);
        }
    for (const Part& p : parts_) {
        const bool firstPart = &p == &parts_.front();
        all_.x0 = firstPart ? p.x0 : std::min(all_.x0, p.x0), all_.y0 = firstPart ? p.y0 : std::min(all_.y0, p.y0);
        all_.x1 = firstPart ? p.x1 : std::max(all_.x1, p.x1), all_.y1 = firstPart ? p.y1 : std::max(all_.y1, p.y1);
        all_.reach = std::max(all_.reach, p.reach);
    }
    all_.reachSquared = all_.reach * all_.reach;
}

bool CellShape::mayMeet(const platform::Rect& b) const {
    if (hull_.empty()) return true;
    const double x0 = b.minX(), y0 = b.minY(), x1 = b.maxX(), y1 = b.maxY();
    // Only separated rectangles have a separator made of such bisectors.
    if (!(x0 > a_.maxX() || a_.minX() > x1 || y0 > a_.maxY() || a_.minY() > y1)) return true;
    // Beyond the largest reach from the box of all parts, b is beyond each part's.
    if (parts_.empty() || squareDistance(x0, y0, x1, y1, all_.x0, all_.y0, all_.x1, all_.y1) > all_.reachSquared) return false;
    for (const Part& p : parts_)
        if (squareDistance(x0, y0, x1, y1, p.x0, p.y0, p.x1, p.y1) <= p.reachSquared) return true;
    return false;
}

bool CellShape::apartFromHull(const ClipperLib::IntPoint* pts, std::size_t n, double m) const {
    const Span p{pts, n};
    if (edgeSeparates(p, p, {hull_.data(), hull_.size()}, m)) return true;
    for (const Edge& e : edges_)
        if (rangesApart(rangeAlong(e.nx, e.ny, p), {e.lo, e.hi}, e.length, m)) return true;
    return false;
}

bool CellShape::meets(const ClipperLib::Path& cut) const {
    if (cut.size() >= 3 && cut.size() <= 8 && !hull_.empty() && std::all_of(cut.begin(), cut.end(), hullSized)) {
        ClipperLib::IntPoint pts[8], hull[16];
        std::copy(cut.begin(), cut.end(), pts);
        const std::size_t n = hullInto(pts, cut.size(), hull);
        if (apartFromHull(hull, n, static_cast<double>(margin_))) return false;
    }
    return cutMeets(cut, cell_, margin_);
}

}  // namespace regioncuts
