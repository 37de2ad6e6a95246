// The orthogonal router: port choice for a new route, the recursive walk that steps around
// the objects in its way, and the alternative port positions offered for an end.
//
// The router only ever appends to a route. Each level of buildTo adds one straight move, or
// one detour around the nearest object in its way, and hands the rest to the next level; at
// the depth limit it draws straight to its goal.
#include <algorithm>
#include <cmath>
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
    platform::Point cur = points_[static_cast<size_t>(count_ - 1)].point;

    int64_t allow = DirectionAny;
    const int64_t startSide = directionForPort(points_[0].point, from_);
    if (count_ == 1) allow = startSide;
    else if (count_ == 2) allow = DirectionAny & ~startSide;

    // The approach point A lies 20 in front of the in port q.
    platform::Point q, a;
    int64_t inSide = DirectionAny;
    if (t) {
        q = t->inPortFor(goal);
        inSide = directionForPort(q, t);
        a = q;
        switch (inSide) {
            case DirectionLeft: a.x -= kRouteStub; break;
            case DirectionRight: a.x += kRouteStub; break;
            case DirectionTop: a.y -= kRouteStub; break;
            case DirectionBottom: a.y += kRouteStub; break;
            default: break;
        }
    } else {
        q = a = {rectmath::snap(goal.x), rectmath::snap(goal.y)};
    }
    const int64_t dirs = directionsFrom(cur, a);

    platform::Point next = a;
    if (count_ == 1) {
        auto stub = [&](double dx, double dy) {
            addPoint({cur.x + dx, cur.y + dy});
            cur = points_[static_cast<size_t>(count_ - 1)].point;
        };
        if (allow == DirectionRight && inSide == DirectionLeft) {
            // Facing ports: to the middle column between them.
            next = {rectmath::snap(cur.x + (q.x - cur.x) / 2), cur.y};
        } else if (allow == DirectionLeft && inSide == DirectionRight) {
            next = {rectmath::snap(cur.x + (q.x - cur.x) / 2), cur.y};
        } else if (allow == DirectionRight && (dirs & DirectionRight) == 0) {
            // Heading away from the goal: out by a stub first, then across.
            stub(kRouteStub, 0);
            allow = DirectionAny & ~DirectionRight;
            next = {cur.x, a.y};
        } else if (allow == DirectionLeft && (dirs & DirectionLeft) == 0) {
            stub(-kRouteStub, 0);
            allow = DirectionAny & ~DirectionLeft;
            next = {cur.x, a.y};
        } else if (allow == DirectionBottom && inSide == DirectionTop) {
            next = {cur.x, rectmath::snap(cur.y + (q.y - cur.y) / 2)};
        } else if (allow == DirectionTop && inSide == DirectionBottom) {
            next = {cur.x, rectmath::snap(cur.y + (q.y - cur.y) / 2)};
        } else if (allow == DirectionTop && (dirs & DirectionTop) == 0) {
            stub(0, -kRouteStub);
            allow = DirectionAny & ~DirectionTop;
            next = {a.x, cur.y};
        } else if (allow == DirectionBottom && (dirs & DirectionBottom) == 0) {
            stub(0, kRouteStub);
            allow = DirectionAny & ~DirectionBottom;
            next = {a.x, cur.y};
        }
    }

    // One straight move: horizontal or vertical, continuing the segment that arrived at the
    // last point where both would do.
    int64_t dir = DirectionNone;
    if (!(cur == next)) {
        const int64_t d = directionsFrom(cur, next);
        int64_t sel = d;
        if (preffered != DirectionNone) sel = (d & preffered & allow) != 0 ? d & preffered : d;
        if ((sel & allow & DirectionHorizontal) != 0 && (sel & allow & DirectionVertical) != 0) {
            const bool lastHorizontal = (points_[static_cast<size_t>(count_ - 1)].type & LinkPointHorizontal) != 0;
            sel &= lastHorizontal ? DirectionVertical : DirectionHorizontal;
        }
        if ((sel & allow & DirectionHorizontal) != 0) {
            dir = sel & DirectionHorizontal;
            next.y = cur.y;
        } else {
            dir = sel & DirectionVertical;
            next.x = cur.x;
        }
    }

    // The nearest object in the way shortens the move to 20 in front of it.
    std::optional<platform::Rect> obstacle;
    auto d = diagramm_.lock();
    if (d && count_ <= kObstacleTestLimit && dir != DirectionNone) {
        auto test = [&](kivObject* o) {
            if (!o->isInLayer(static_cast<int64_t>(layer_))) return;
            const platform::Rect r = rectmath::grow(o->kivType() == ObjectTypeGroup ? o->selectRect() : o->rect(), kClearance);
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
        // Only an object whose grown rect meets the move can stop it: the members near the
        // move (every group among them), in the diagram's order, as a scan meets them.
        const platform::Rect move =
            rectmath::grow(platform::Rect{std::min(cur.x, next.x), std::min(cur.y, next.y), std::fabs(next.x - cur.x),
                                          std::fabs(next.y - cur.y)},
                           kClearance + 1);
        std::vector<kivObject*> near;
        if (d->objectsNear(move, near)) {
            for (kivObject* o : near) test(o);
        } else {
            for (const auto& o : d->kivObjects()) test(o.get());
        }
    }

    if (obstacle) {
        // Around it: along its grown edge on the goal's side (else the nearer one) and on
        // past its far edge.
        const platform::Rect& b = *obstacle;
        const int64_t other = directionsFrom(next, a) & ~dir;
        addPoint(next);
        if (dir == DirectionRight || dir == DirectionLeft) {
            double y = next.y;
            if (other & DirectionTop) y = b.y;
            else if (other & DirectionBottom) y = b.y + b.height;
            else if (other == DirectionNone) y = next.y - b.y < b.height / 2 ? b.y : b.y + b.height;
            addPoint({next.x, y});
            next = {dir == DirectionRight ? b.x + b.width : b.x, y};
        } else {
            double x = next.x;
            if (other & DirectionRight) x = b.x + b.width;
            else if (other & DirectionLeft) x = b.x;
            else if (other == DirectionNone) x = next.x - b.x < b.width / 2 ? b.x : b.x + b.width;
            addPoint({x, next.y});
            next = {x, dir == DirectionBottom ? b.y + b.height : b.y};
        }
    }

    addPoint(next);
    if (!(next == a)) buildTo(a, nullptr, count + 1);
    if (t) closeTo(t, q);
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
