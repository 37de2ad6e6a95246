// The orthogonal router: port choice for a new route, the recursive walk that steps around
// the objects in its way, and the alternative port positions offered for an end.
//
// The router only ever appends to a route. Each level of buildTo adds one straight move, or
// one detour around the nearest object in its way, and hands the rest to the next level; at
// the depth limit it draws straight to its goal.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/geometry/PortBand.h"
#include "core/geometry/RectMath.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"

namespace {

// Distance of the approach point in front of an in port and of the first stub.
constexpr double kRouteStub = 20;
// Every object's rectangle grows by this before it can block a move.
constexpr double kClearance = 20;
constexpr int64_t kDepthLimit = 38;
// Routes with more points go on without obstacle tests.
constexpr int64_t kObstacleTestLimit = 99;


// The diagram whose ports the route takes: the link's, else its source's.
std::shared_ptr<kivDiagramm> diagramOf(const kivLink& link) {
    if (auto d = link.diagramm()) return d;
    return link.from() ? link.from()->diagramm() : nullptr;
}


// The side sets of a decision step's routes: it always leaves downward.
bool isDecision(const std::shared_ptr<kivObject>& o) { return o && o->kivType() == ObjectTypeDecisionPoint; }

using platform::Point;
using platform::Rect;

// Where a route ends: the in port q, the approach point a 20 in front of it and the port's
// side; without a target object, the goal snapped (any side).
struct Approach {
    Point q, a;
    int64_t inSide = DirectionAny;
};

Approach approachFor(const std::shared_ptr<kivObject>& t, const Point& goal) {
    Approach ap;
    if (!t) {
        ap.q = ap.a = {rectmath::snap(goal.x), rectmath::snap(goal.y)};
        return ap;
    }
    ap.q = t->inPortFor(goal);
    ap.inSide = kivLink::directionForPort(ap.q, t);
    ap.a = ap.q;
    switch (ap.inSide) {
        case DirectionLeft: ap.a.x -= kRouteStub; break;
        case DirectionRight: ap.a.x += kRouteStub; break;
        case DirectionTop: ap.a.y -= kRouteStub; break;
        case DirectionBottom: ap.a.y += kRouteStub; break;
        default: break;
    }
    return ap;
}

// The first move from the start point, which may leave only by its port's side `allow`:
// facing ports meet in the middle between them; a port heading away from the goal goes out
// by a stub first (`stubTo` adds the point and answers where the route now ends) and then
// across, no longer back the way it came. Where nothing applies the move heads for a.
Point firstLeg(Point& cur, const Approach& ap, int64_t& allow, int64_t dirs,
               const std::function<Point(const Point&)>& stubTo) {
    const Point q = ap.q, a = ap.a;
    auto facing = [&](int64_t out, int64_t in) { return allow == out && ap.inSide == in; };
    // Heading away from the goal on `side`: out by a stub first, then across.
    auto away = [&](int64_t side, double dx, double dy) -> std::optional<Point> {
        if (allow != side || (dirs & side) != 0) return std::nullopt;
        cur = stubTo({cur.x + dx, cur.y + dy});
        allow = DirectionAny & ~side;
        return (side & DirectionHorizontal) != 0 ? Point{cur.x, a.y} : Point{a.x, cur.y};
    };
    // Facing ports: to the middle column (or row) between them.
    if (facing(DirectionRight, DirectionLeft) || facing(DirectionLeft, DirectionRight))
        return {rectmath::snap(cur.x + (q.x - cur.x) / 2), cur.y};
    if (auto p = away(DirectionRight, kRouteStub, 0)) return *p;
    if (auto p = away(DirectionLeft, -kRouteStub, 0)) return *p;
    if (facing(DirectionBottom, DirectionTop) || facing(DirectionTop, DirectionBottom))
        return {cur.x, rectmath::snap(cur.y + (q.y - cur.y) / 2)};
    if (auto p = away(DirectionTop, 0, -kRouteStub)) return *p;
    if (auto p = away(DirectionBottom, 0, kRouteStub)) return *p;
    return a;
}

// One straight move toward next: horizontal or vertical, continuing the segment that arrived
// at the last point where both would do. Answers its direction (none when cur is next);
// next keeps the move's axis only.
int64_t straightMove(const Point& cur, Point& next, int64_t preffered, int64_t allow, bool lastHorizontal) {
    if (cur == next) return DirectionNone;
    const int64_t d = kivLink::directionsFrom(cur, next);
    int64_t sel = d;
    if (preffered != DirectionNone) sel = (d & preffered & allow) != 0 ? d & preffered : d;
    if ((sel & allow & DirectionHorizontal) != 0 && (sel & allow & DirectionVertical) != 0) {
        sel &= lastHorizontal ? DirectionVertical : DirectionHorizontal;
    }
    if ((sel & allow & DirectionHorizontal) != 0) {
        next.y = cur.y;
        return sel & DirectionHorizontal;
    }
    next.x = cur.x;
    return sel & DirectionVertical;
}

// The nearest object of the layer in the way shortens the move to 20 in front of it; its
// grown rectangle, if any.
std::optional<Rect> shortenAtObstacle(kivDiagramm& d, int64_t layer, const Point& cur, Point& next, int64_t dir) {
    std::optional<Rect> obstacle;
    auto test = [&](kivObject* o) {
        if (!o->isInLayer(layer)) return;
        const Rect r = rectmath::grow(o->kivType() == ObjectTypeGroup ? o->selectRect() : o->rect(), kClearance);
        if (dir == DirectionRight || dir == DirectionLeft) {
            if (!(r.y < next.y && next.y < r.y + r.height)) return;
            if (dir == DirectionRight && cur.x <= r.x && r.x < next.x) {
                next.x = r.x;
                obstacle = r;
            } else if (dir == DirectionLeft && next.x < r.x + r.width && r.x + r.width <= cur.x) {
                next.x = r.x + r.width;
                obstacle = r;
            }
        } else {
            if (!(r.x < next.x && next.x < r.x + r.width)) return;
            if (dir == DirectionBottom && cur.y <= r.y && r.y < next.y) {
                next.y = r.y;
                obstacle = r;
            } else if (dir == DirectionTop && next.y < r.y + r.height && r.y + r.height <= cur.y) {
                next.y = r.y + r.height;
                obstacle = r;
            }
        }
    };
    // Only an object whose grown rect meets the move can stop it: the members near the move
    // (every group among them), in the diagram's order, as a scan meets them.
    const Rect move = rectmath::grow(
        Rect{std::min(cur.x, next.x), std::min(cur.y, next.y), std::fabs(next.x - cur.x), std::fabs(next.y - cur.y)},
        kClearance + 1);
    std::vector<kivObject*> near;
    if (d.objectsNear(move, near)) {
        for (kivObject* o : near) test(o);
    } else {
        for (const auto& o : d.kivObjects()) test(o.get());
    }
    return obstacle;
}

// Around the obstacle b met at next: along its grown edge on the goal's side (else the
// nearer one), then on past its far edge. Answers the corner and the point past it.
std::pair<Point, Point> detour(const Point& next, const Point& a, int64_t dir, const Rect& b) {
    const int64_t other = kivLink::directionsFrom(next, a) & ~dir;
    if (dir == DirectionRight || dir == DirectionLeft) {
        double y = next.y;
        if (other & DirectionTop) y = b.y;
        else if (other & DirectionBottom) y = b.y + b.height;
        else if (other == DirectionNone) y = next.y - b.y < b.height / 2 ? b.y : b.y + b.height;
        return {{next.x, y}, {dir == DirectionRight ? b.x + b.width : b.x, y}};
    }
    double x = next.x;
    if (other & DirectionRight) x = b.x + b.width;
    else if (other & DirectionLeft) x = b.x;
    else if (other == DirectionNone) x = next.x - b.x < b.width / 2 ? b.x : b.x + b.width;
    return {{x, next.y}, {x, dir == DirectionBottom ? b.y + b.height : b.y}};
}

}  // namespace

void kivLink::buildLink() {
    if (!from_ || !to_) return;
    if (count_ > 0) {
        // Re-routed from the start to where the route ended.
        const platform::Point goal = points_[static_cast<size_t>(count_ - 1)].point;
        count_ = 1;
        buildTo(goal, to_, 0);
        return;
    }
    auto d = diagramOf(*this);
    if (!d) return;
    const platform::Point fc = from_->rect().center(), tc = to_->rect().center();
    int64_t pd = prefferedDirectionFrom(fc, tc);
    int64_t ds = directionsFrom(fc, tc);
    if (isDecision(from_)) pd = ds = DirectionBottom;
    const platform::Point out = d->findPort(pd, from_, ds);
    const int64_t outSide = directionForPort(out, from_);
    const int64_t rd = prefferedRectDirectionFrom(to_->rect(), from_->rect());
    platform::Point in = d->findPort(rd, to_, reverseDirections(ds));
    const int64_t inSide = directionForPort(in, to_);
    // Facing ports: straight across whenever the target's side can take the source's position.
    const int64_t sides = outSide | inSide;
    if (outSide != inSide && sides == DirectionVertical) {
        if (PortBand::of(*to_, inSide).holds(out.x)) in.x = out.x;
    } else if (outSide != inSide && sides == DirectionHorizontal) {
        if (PortBand::of(*to_, inSide).holds(out.y)) in.y = out.y;
    }
    add(LinkPointStart, out);
    buildTo(in, to_, 0);
}

void kivLink::buildLinkForInPort(const platform::Point& p) {
    if (!from_ || !to_ || count_ > 0) return;
    auto d = diagramOf(*this);
    if (!d) return;
    const platform::Point in = to_->inPortFor(p);
    const platform::Point fc = from_->rect().center();
    int64_t pd = prefferedDirectionFrom(fc, in);
    int64_t ds = directionsFrom(fc, in);
    if (isDecision(from_)) pd = ds = DirectionBottom;
    add(LinkPointStart, d->findPort(pd, from_, ds));
    buildTo(in, to_, 0);
}

void kivLink::resetLink() {
    isLinkTouched_ = false;
    if (count_ > 0) removePointsFrom(0, count_ - 1);
    buildLink();
}

void kivLink::buildTo(const platform::Point& goal, const std::shared_ptr<kivObject>& target, int64_t count) {
    buildTo(goal, target, DirectionNone, count);
}

void kivLink::buildTo(const platform::Point& goal, const std::shared_ptr<kivObject>& target, int64_t preffered,
                      int64_t count) {
    if (count >= kDepthLimit) {
        addPoint(goal);
        return;
    }
    // A group is never a target: the route ends at the goal without an end point.
    const std::shared_ptr<kivObject> t = target && target->kivType() != ObjectTypeGroup ? target : nullptr;
    if (count_ == 0) return;
    Point cur = points_[static_cast<size_t>(count_ - 1)].point;

    int64_t allow = DirectionAny;
    const int64_t startSide = directionForPort(points_[0].point, from_);
    if (count_ == 1) allow = startSide;
    else if (count_ == 2) allow = DirectionAny & ~startSide;

    const Approach ap = approachFor(t, goal);
    const Point a = ap.a;
    Point next = a;
    if (count_ == 1) {
        next = firstLeg(cur, ap, allow, directionsFrom(cur, a), [this](const Point& p) {
            addPoint(p);
            return points_[static_cast<size_t>(count_ - 1)].point;
        });
    }
    const bool lastHorizontal = (points_[static_cast<size_t>(count_ - 1)].type & LinkPointHorizontal) != 0;
    const int64_t dir = straightMove(cur, next, preffered, allow, lastHorizontal);

    std::optional<Rect> obstacle;
    auto d = diagramm_.lock();
    if (d && count_ <= kObstacleTestLimit && dir != DirectionNone)
        obstacle = shortenAtObstacle(*d, static_cast<int64_t>(layer_), cur, next, dir);
    if (obstacle) {
        const auto [corner, past] = detour(next, a, dir, *obstacle);
        addPoint(next);
        addPoint(corner);
        next = past;
    }

    addPoint(next);
    if (!(next == a)) buildTo(a, nullptr, count + 1);
    if (t) closeTo(t, ap.q);
}

int64_t kivLink::numberOfAlternativesFor(int64_t end) const {
    if (!from_ || !to_) return 0;
    if (end != LinkPointStart) return isDecision(to_) ? 2 : 3;
    return isDecision(from_) ? 0 : 3;
}

platform::Point kivLink::alternativeAtIndex(int64_t index, int64_t end) const {
    if (count_ == 0 || !from_ || !to_) return {};
    const bool outPort = end == LinkPointStart;
    const platform::Point current = outPort ? points_[0].point : points_[static_cast<size_t>(count_ - 1)].point;
    const auto& obj = outPort ? from_ : to_;
    const platform::Point fc = from_->rect().center(), tc = to_->rect().center();
    const int64_t currentSide = directionForPort(current, obj);
    const int64_t ds = outPort ? directionsFrom(fc, tc) : directionsFrom(tc, fc);
    int64_t i = 0;
    for (int64_t side : {DirectionLeft, DirectionTop, DirectionRight, DirectionBottom}) {
        if (side == currentSide) continue;
        if (i++ != index) continue;
        auto d = diagramOf(*this);
        return d ? d->findPort(side, obj, ds) : current;
    }
    return current;
}
