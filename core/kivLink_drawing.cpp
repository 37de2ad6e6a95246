// How a link looks: the line in its class's weight and its source's state colour, jumps over
// crossing links, the critical-chain highlight, arrowheads, port marker and start marker;
// and the thin line of a thumbnail.
#include <numbers>
#include <algorithm>
#include <cmath>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
#include "objects/ColorIdentifiers.h"
#include "objects/PathPainting.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/CurrentContext.h"

using platform::Point;
using platform::gfx::Context;

namespace {
// The arc radius of a jump. It is half of kJumpClearance, so a jump centred 10 from a bend still
// leaves 5 of straight line before the bend.
constexpr double kJumpRadius = 5;
constexpr double kJumpClearance = 10;
// The cap on one segment's jumps. Reaching it ends the search, so a segment with more crossings
// keeps the first ten met, not the ten leftmost.
constexpr size_t kMaxJumps = 10;

struct ClassLook {
    double width;
    // Multiplies the arrowhead, the plain start dot and the shortening of the line's end; the port
    // markers and the emergency marker keep their fixed size.
    double scale;
    bool dashed;
};

ClassLook lookOf(int32_t linkClass) {
    switch (linkClass) {
        case LinkClassData: return {2, 0.8, false};
        case LinkClassDescription: return {1, 0.6, true};
        default: return {3, 1.0, false};
    }
}

// The type is a set of bits, so it is masked rather than compared: an end point may carry other
// bits too.
bool isEnd(const kivLinkPoint& p) { return (p.type & LinkPointEnd) != 0; }

// `from` moved `d` towards `to`.
Point towards(const Point& from, const Point& to, double d) {
    // Scales the direction to unit length. From (0,0) towards (30,40) with d 10 the length is 50
    // and the result (6,8). Coincident points have no direction and give `from` back, which avoids
    // a division by zero.
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double len = std::hypot(dx, dy);
    if (len == 0) return from;
    return {from.x + dx / len * d, from.y + dy / len * d};
}

}  // namespace

std::vector<double> kivLink::jumpsOn(const Point& a, const Point& b) const {
    std::vector<double> xs;
    auto d = diagramm();
    // The heights are compared exactly, so only strictly horizontal segments get jumps. Where two
    // lines cross, the horizontal one arcs and the vertical one stays straight.
    if (!d || a.y != b.y) return xs;
    const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x), y = a.y;
    // Answers false once the list is full.
    auto crossings = [&](const kivLink* other) {
        if (!other || other == this || other->layer() != layer_) return true;
        for (int64_t i = 1; i < other->count(); ++i) {
            const Point& p = other->points()[i - 1].point;
            const Point& q = other->points()[i].point;
            if (p.y == q.y) continue;
            const double top = std::min(p.y, q.y), bottom = std::max(p.y, q.y), x = p.x;
            if (!(top < y && bottom > y) || !(x > lo && x < hi)) continue;
            // Drops crossings too close to an end of either segment, where the arc would run into
            // a bend. For a segment at y 100 from x 0 to 200, a vertical at x 50 from y 85 to 120
            // counts (15 and 20 clear); one starting at y 95 does not, nor does one at x 8.
            if (y - top < kJumpClearance || bottom - y < kJumpClearance || x - lo < kJumpClearance ||
                hi - x < kJumpClearance)
                continue;
            // Inserting at the lower bound keeps the list ascending, which draw relies on to walk
            // the jumps in the direction of the line. Verticals that share an x give one jump.
            auto at = std::lower_bound(xs.begin(), xs.end(), x);
            if (at != xs.end() && *at == x) continue;
            xs.insert(at, x);
            if (xs.size() >= kMaxJumps) return false;
        }
        return true;
    };
    // A crossing segment lies within its link's bounds, so the links near the segment are
    // all that can cross it; they come in the order of kivLinks, as a scan meets them.
    std::vector<kivLink*> near;
    // When linksNear answers false, `near` is not used and the loop below scans every link of the
    // diagram instead.
    if (d->linksNear(platform::Rect{lo, y, hi - lo, 0}, near)) {
        for (const kivLink* other : near)
            if (!crossings(other)) return xs;
        return xs;
    }
    for (const auto& other : d->kivLinks())
        if (!crossings(other.get())) return xs;
    return xs;
}

void kivLink::draw() {
    if (auto* ctx = platform::gfx::currentContext()) draw(*ctx);
}

// Paints from the bottom up: critical-chain highlight, line with jumps, arrowhead, port marker,
// start marker. The outer save and restore keep colours, widths and dashes from reaching whatever
// is drawn next.
void kivLink::draw(Context& ctx) {
    if (count_ == 0) return;
    const int32_t cls = linkClass();
    const ClassLook look = lookOf(cls);
    const double s = look.scale;
    int32_t colorID = ctBase;
    // A description link keeps the base colour whatever its source's state. An ordinary link
    // reacts only to done and an emergency link only to failed, so an emergency link from a done
    // source stays in the base colour.
    if (cls != LinkClassDescription && from_) {
        const int32_t state = from_->timingStateForPort(static_cast<int64_t>(outPort_));
        if (!isEmergencyLink_ && state == TimingStateDone) colorID = ctDone;
        if (isEmergencyLink_ && state == TimingStateFailed) colorID = ctFailed;
    }
    const kivLinkPoint* pts = points();
    ctx.save();

    // Drawn before the line so that the line lies on top of the wide band. Two points are needed
    // because the start is pulled 8 towards the second point. The inner save and restore confine
    // the cap and the width of 14 to the band.
    if (isTOCCriticalPath_ && count_ >= 2) {
        ctx.save();
        kivObject::setStrokeColor(ctCriticalPath, ctx);
        ctx.setLineCap(platform::gfx::LineCap::Butt);
        ctx.setLineWidth(14);
        ctx.beginPath();
        const Point start = towards(pts[0].point, pts[1].point, 8);
        ctx.moveTo(start.x, start.y);
        for (int64_t i = 1; i < count_; ++i) {
            const Point p = isEnd(pts[i]) ? towards(pts[i].point, pts[i - 1].point, 8) : pts[i].point;
            ctx.lineTo(p.x, p.y);
        }
        ctx.stroke();
        ctx.restore();
    }

    kivObject::setStrokeColor(colorID, ctx);
    kivObject::setFillColor(colorID, ctx);
    ctx.setLineWidth(look.width);
    if (look.dashed) ctx.setLineDash(0, {5, 5});
    ctx.beginPath();
    ctx.moveTo(pts[0].point.x, pts[0].point.y);
    for (int64_t i = 1; i < count_; ++i) {
        const Point prev = pts[i - 1].point;
        // The line stops 15 * s short of an end point, inside the filled arrowhead, so its square
        // end does not show at the tip. On a horizontal segment the shortening leaves y unchanged,
        // so the test below still holds.
        const Point p = isEnd(pts[i]) ? towards(pts[i].point, prev, 15 * s) : pts[i].point;
        if (prev.y == p.y) {
            auto xs = jumpsOn(prev, p);
            if (p.x > prev.x) {
                for (double x : xs) ctx.addArc(x, p.y, kJumpRadius, std::numbers::pi, 0, 0);
            } else {
                // For a leftward segment the order, the angles and the direction flag are all
                // reversed. Each arc is then entered at x + 5 and left at x - 5, and the bump has
                // the same shape as on a rightward line.
                for (auto it = xs.rbegin(); it != xs.rend(); ++it) ctx.addArc(*it, p.y, kJumpRadius, 0, std::numbers::pi, 1);
            }
        }
        ctx.lineTo(p.x, p.y);
    }
    ctx.stroke();
    // Clears the dash so that the arrowhead strokes of a description link are solid.
    ctx.setLineDash(0, {});

    // A route whose last point lacks the end bit gets no arrowhead.
    if (count_ >= 2 && isEnd(pts[count_ - 1])) {
        const Point E = pts[count_ - 1].point, P = pts[count_ - 2].point;
        const double len = std::hypot(P.x - E.x, P.y - E.y);
        // The unit vector from the end back to the previous point. With E (100,50) and P (60,50)
        // it is (-1,0), so at(18, 7) gives (82,43) and at(18, -7) gives (82,57), the two base
        // corners of a full-size arrowhead.
        const double ux = len == 0 ? 0 : (P.x - E.x) / len, uy = len == 0 ? 0 : (P.y - E.y) / len;
        // A point `back` along the axis from E and `side` across it.
        auto at = [&](double back, double side) { return Point{E.x + ux * back - uy * side, E.y + uy * back + ux * side}; };
        // How far the arrowhead's base lies behind the end; the bar for a modal flow is placed
        // from it.
        double baseBack;
        if (forsedLink_) {
            ctx.save();
            ctx.setLineWidth(2);
            ctx.beginPath();
            const Point a = at(15 * s, 7 * s), m = at(2 * s, 0), c = at(15 * s, -7 * s);
            ctx.moveTo(a.x, a.y);
            ctx.lineTo(m.x, m.y);
            ctx.lineTo(c.x, c.y);
            ctx.stroke();
            ctx.restore();
            // A forced link has an open chevron with a filled triangle 7 behind it. That offset is
            // not scaled, so the gap is the same for all link classes.
            fillPolygon(ctx, {at(15 * s + 7, 7 * s), at(2 * s + 7, 0), at(15 * s + 7, -7 * s)});
            baseBack = 15 * s + 7;
        } else {
            fillPolygon(ctx, {E, at(18 * s, 7 * s), at(18 * s, -7 * s)});
            baseBack = 18 * s;
        }
        if (cls != LinkClassDescription && to_ && to_->isModalFlow()) {
            // A bar across the line, 4 behind the base: at full scale 22 back from the end, or 26
            // on a forced link.
            const Point a = at(baseBack + 4, 7 * s), c = at(baseBack + 4, -7 * s);
            ctx.beginPath();
            ctx.moveTo(a.x, a.y);
            ctx.lineTo(c.x, c.y);
            ctx.stroke();
        }
    }

    if (port_ >= 1 && port_ <= 4) {
        // Measured along the route, so the marker follows a bend near the end. A forced link's
        // longer arrowhead needs the larger distance. Ports outside 1 to 4 get no marker.
        const Point c = moveFromEnd(forsedLink_ ? 40.0f : 30.0f);
        ctx.beginPath();
        switch (port_) {
            case 1:
                ctx.moveTo(c.x, c.y - 8);
                ctx.lineTo(c.x + 8, c.y);
                ctx.lineTo(c.x, c.y + 8);
                ctx.lineTo(c.x - 8, c.y);
                ctx.closePath();
                break;
            case 2: ctx.addRect({c.x - 6, c.y - 6, 12, 12}); break;
            case 3: ctx.addEllipse({c.x - 7, c.y - 7, 14, 14}); break;
            default:
                ctx.moveTo(c.x - 3.5, c.y - 6);
                ctx.lineTo(c.x + 3.5, c.y - 6);
                ctx.lineTo(c.x + 7, c.y);
                ctx.lineTo(c.x + 3.5, c.y + 6);
                ctx.lineTo(c.x - 3.5, c.y + 6);
                ctx.lineTo(c.x - 7, c.y);
                ctx.closePath();
                break;
        }
        ctx.fill();
    }

    const Point p0 = pts[0].point;
    if (isEmergencyLink_) {
        // The disc takes the link's colour from the fill set earlier; the cross is stroked over it
        // in the object fill colour.
        ctx.fillEllipse({p0.x - 7.2, p0.y - 7.2, 14.4, 14.4});
        kivObject::setStrokeColor(ctObjectFill, ctx);
        ctx.setLineWidth(2);
        ctx.beginPath();
        ctx.moveTo(p0.x - 2.88, p0.y - 2.88);
        ctx.lineTo(p0.x + 2.88, p0.y + 2.88);
        ctx.moveTo(p0.x - 2.88, p0.y + 2.88);
        ctx.lineTo(p0.x + 2.88, p0.y - 2.88);
        ctx.stroke();
        kivObject::setStrokeColor(colorID, ctx);
    } else {
        ctx.fillEllipse({p0.x - 6 * s, p0.y - 6 * s, 12 * s, 12 * s});
    }
    ctx.restore();
}

// Leaves out jumps, arrowheads and markers. Of the source's states only done changes the colour
// here.
void kivLink::drawPreview(Context& ctx, const Point& at, double scale, const Point& shift) {
    if (count_ == 0) return;
    const int32_t cls = linkClass();
    int32_t colorID = ctBase;
    if (from_ && from_->timingStateForPort(static_cast<int64_t>(outPort_)) == TimingStateDone) colorID = ctDone;
    auto mapped = [&](const Point& p) {
        // Takes off the shift, scales, then places at `at` and rounds to whole units. With at
        // (10,10), scale 0.1 and shift (100,200), the point (150,260) lands on (15,16).
        return Point{std::round(static_cast<float>(at.x + (p.x - shift.x) * scale)),
                     std::round(static_cast<float>(at.y + (p.y - shift.y) * scale))};
    };
    // Starts a fresh path at each call, since the highlight and the line each stroke the route.
    auto addRoute = [&] {
        ctx.beginPath();
        for (int64_t i = 0; i < count_; ++i) {
            const Point p = mapped(points_[static_cast<size_t>(i)].point);
            if (i == 0) ctx.moveTo(p.x, p.y); else ctx.lineTo(p.x, p.y);
        }
    };
    ctx.save();
    if (isTOCCriticalPath_) {
        ctx.save();
        kivObject::setStrokeColor(ctCriticalPath, ctx);
        ctx.setLineCap(platform::gfx::LineCap::Butt);
        ctx.setLineWidth(3);
        addRoute();
        ctx.stroke();
        ctx.restore();
    }
    kivObject::setStrokeColor(colorID, ctx);
    if (cls == LinkClassDescription) {
        ctx.setLineWidth(0.2);
        ctx.setLineDash(0, {3, 3});
    } else {
        ctx.setLineWidth(0.5);
    }
    addRoute();
    ctx.stroke();
    ctx.setLineDash(0, {});
    ctx.restore();
}
