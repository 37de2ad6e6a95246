// The route's point buffer: opening and removing records, extending a route under
// construction, closing it on its target, jogs, shifts and the hit test of the route.
//
// Invariant: along a route the orientation bits alternate (LinkPointHorizontal on a point
// whose next segment is horizontal, LinkPointVertical otherwise); every operation here that
// adds points keeps the alternation.
#include <algorithm>
#include <cmath>

#include "core/kivLink.h"
#include "core/geometry/RectMath.h"
#include "core/kivObject.h"

namespace {


// How far from a segment a touch still hits the link.
constexpr double kTouchReach = 12;

}  // namespace

void kivLink::addEmptyPointsAfter(int64_t k, int64_t n) {
    if (n <= 0 || k < 0 || k >= count_ - 1) return;
    confirmCapacity(count_ + n);
    auto first = points_.begin() + (k + 1);
    std::move_backward(first, points_.begin() + count_, points_.begin() + count_ + n);
    count_ += n;
}

void kivLink::removePointsFrom(int64_t a, int64_t b) {
    b = std::min(b, count_ - 1);
    if (a < 0 || a > b) return;
    std::move(points_.begin() + b + 1, points_.begin() + count_, points_.begin() + a);
    count_ -= b - a + 1;
    linkChanged();
}

void kivLink::addPoint(const platform::Point& position) {
    if (points_.empty() || count_ == 0) return;
    const platform::Point p{rectmath::snap(position.x), rectmath::snap(position.y)};
    kivLinkPoint& last = points_[static_cast<size_t>(count_ - 1)];
    if ((last.type & LinkPointStart) == 0) {
        // The position continues the segment that arrived at the last point: slide it.
        const bool horizontalNext = (last.type & LinkPointHorizontal) != 0;
        if ((horizontalNext && last.point.x == p.x) || (!horizontalNext && last.point.y == p.y)) {
            last.point = p;
            linkChanged();
            return;
        }
    }
    add((last.type & LinkPointHorizontal) != 0 ? LinkPointVertical : LinkPointHorizontal, p);
}

void kivLink::closeTo(const std::shared_ptr<kivObject>& target, const platform::Point& port) {
    setTo(target);
    if (points_.empty() || count_ == 0 || !target) return;
    const platform::Point last = points_[static_cast<size_t>(count_ - 1)].point;
    const platform::Rect& r = target->rect();
    // Onto the edge that faces the last point; each test sees the result of the one before.
    platform::Point q = port;
    if (last.y < q.y) q.y = r.y;
    if (last.y > q.y) q.y = r.y + r.height;
    if (last.x < q.x) q.x = r.x;
    if (last.x > q.x) q.x = r.x + r.width;
    addPoint(q);
    points_[static_cast<size_t>(count_ - 1)].type |= LinkPointEnd;
    linkChanged();
    auto self = weak_from_this().lock();
    if (!self) return;
    if (from_) from_->checkLink(self);
    if (to_) to_->checkLink(self);
}

void kivLink::addPairAfter(int64_t k) {
    if (k < 0 || k >= count_ - 1) return;
    addEmptyPointsAfter(k, 2);
    const kivLinkPoint p = points_[static_cast<size_t>(k)];
    const platform::Point q = points_[static_cast<size_t>(k + 3)].point;
    kivLinkPoint& a = points_[static_cast<size_t>(k + 1)];
    kivLinkPoint& b = points_[static_cast<size_t>(k + 2)];
    if ((p.type & LinkPointHorizontal) != 0) {
        const double m = rectmath::snap((p.point.x + q.x) / 2);
        a = {LinkPointVertical, {m, p.point.y}};
        b = {LinkPointHorizontal, {m, q.y}};
    } else {
        const double m = rectmath::snap((p.point.y + q.y) / 2);
        a = {LinkPointHorizontal, {p.point.x, m}};
        b = {LinkPointVertical, {q.x, m}};
    }
    linkChanged();
}

void kivLink::addSplitPairAfter(int64_t k) {
    if (k < 0 || k >= count_ - 1) return;
    const kivLinkPoint p = points_[static_cast<size_t>(k)];
    const platform::Point q = points_[static_cast<size_t>(k + 1)].point;
    const platform::Point mid{(p.point.x + q.x) / 2, (p.point.y + q.y) / 2};
    addEmptyPointsAfter(k, 2);
    const int64_t h = p.type & LinkPointHorizontal;
    points_[static_cast<size_t>(k + 1)] = {1 + h, mid};
    points_[static_cast<size_t>(k + 2)] = {2 - h, mid};
    linkChanged();
}

void kivLink::moveBy(double dx, double dy) {
    for (int64_t i = 0; i < count_; ++i) {
        points_[static_cast<size_t>(i)].point.x += dx;
        points_[static_cast<size_t>(i)].point.y += dy;
    }
    linkChanged();
}

bool kivLink::touched(const platform::Point& p) const {
    for (int64_t i = 0; i + 1 < count_; ++i) {
        const platform::Point a = points_[static_cast<size_t>(i)].point;
        const platform::Point b = points_[static_cast<size_t>(i + 1)].point;
        const platform::Rect span{std::min(a.x, b.x) - kTouchReach, std::min(a.y, b.y) - kTouchReach,
                                  std::fabs(a.x - b.x) + 2 * kTouchReach, std::fabs(a.y - b.y) + 2 * kTouchReach};
        if (span.contains(p)) return true;
    }
    return false;
}
