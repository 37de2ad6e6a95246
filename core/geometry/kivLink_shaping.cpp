// Editing a route while keeping it orthogonal: moving the ports, dragging a bend within its
// band, snapping, removing duplicate bends and repairing port stubs.
//
// Invariant kept by every operation here: each segment stays horizontal or vertical as the
// type bits of its first point say, and the start and the end stay on their objects' edges.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "core/kivLink.h"
#include "core/geometry/RectMath.h"
#include "core/kivObject.h"

namespace {


// The length of the stub that leaves a port, and how short a stub may get before it counts
// as turned back.
constexpr double kShapeStub = 20;
constexpr double kShortStub = 19;
// A port keeps this far from an edge's end; "no limit" for a bend.
constexpr double kBandTrim = 10;
constexpr double kNoLimit = 100000;

bool onLeftEdge(const std::shared_ptr<kivObject>& o, const platform::Point& p) { return o && p.x == o->rect().x; }
bool onTopEdge(const std::shared_ptr<kivObject>& o, const platform::Point& p) { return o && p.y == o->rect().y; }

// The band along the edge of `o` through `p` in which a port may slide: vertical on a left
// or right edge, horizontal on a top or bottom edge.
platform::Rect portBand(const kivObject& o, const platform::Point& p, bool sideEdge) {
    const platform::Rect& r = o.rect();
    const double gR = o.gR(), gH = o.gH();
    // The span along the edge, trimmed where it would reach a corner of the rectangle.
    auto span = [&](double edgeStart, double edgeLength, bool onFirstEdge) {
        double start = edgeStart + gR + (onFirstEdge ? 0 : gH);
        double length = edgeLength - 2 * gR - gH;
        if (start == edgeStart) {
            start += kBandTrim;
            length -= kBandTrim;
        }
        if (start + length == edgeStart + edgeLength) length -= kBandTrim;
        return std::pair{start, length};
    };
    if (sideEdge) {
        const auto [top, length] = span(r.y, r.height, p.x == r.x);
        return {p.x, top, 0, length};
    }
    const auto [left, length] = span(r.x, r.width, p.y == r.y);
    return {left, p.y, length, 0};
}

// Raised to the lower bound first, then lowered to the upper one: an empty range gives its
// upper bound.
double clampTo(double v, double lo1, double hi1, double lo2, double hi2) {
    v = std::max(v, std::max(lo1, lo2));
    return std::min(v, std::min(hi1, hi2));
}

const platform::Rect kFree{0, 0, kNoLimit, kNoLimit};

// The way around an object for a port whose first segment turns back into it (or is shorter
// than a stub): out by 20, around the object below it or right of it (above or left when the
// route goes on that way), and back to the old route. The points run from the port outward.
struct StubDetour {
    bool horizontal;  // the port lies on a left or right edge
    platform::Point points[4];
};

std::optional<StubDetour> stubDetour(const platform::Rect& o, const platform::Point& port,
                                     const platform::Point& neighbour, const std::optional<platform::Point>& beyond) {
    const int64_t f = kivObject::portFlags(port, o);
    const bool horizontal = ((f & DirectionRight) && port.x + kShortStub > neighbour.x) ||
                            ((f & DirectionLeft) && port.x - kShortStub < neighbour.x);
    const bool vertical = !horizontal && (((f & DirectionBottom) && port.y + kShortStub > neighbour.y) ||
                                          ((f & DirectionTop) && port.y - kShortStub < neighbour.y));
    if (!horizontal && !vertical) return std::nullopt;
    if (horizontal) {
        double c = (f & DirectionRight) ? o.x + o.width + kShapeStub : o.x - kShapeStub;
        double r = o.y + o.height + kShapeStub;
        if (beyond) {
            c = neighbour.x;
            if (neighbour.y > beyond->y) r = o.y - kShapeStub;
        }
        const double s = (f & DirectionLeft) ? port.x - kShapeStub : port.x + kShapeStub;
        return StubDetour{true, {{s, port.y}, {s, r}, {c, r}, {c, port.y}}};
    }
    double c = (f & DirectionBottom) ? o.y + o.height + kShapeStub : o.y - kShapeStub;
    double r = o.x + o.width + kShapeStub;
    if (beyond) {
        c = neighbour.y;
        if (neighbour.x > beyond->x) r = o.x - kShapeStub;
    }
    const double s = (f & DirectionTop) ? port.y - kShapeStub : port.y + kShapeStub;
    return StubDetour{false, {{port.x, s}, {r, s}, {r, c}, {port.x, c}}};
}

}  // namespace

void kivLink::setOutPortTo(const platform::Point& p) {
    const int64_t d = directionForPort(p, from_);
    if (d == DirectionNone || count_ == 0) return;
    const bool side = (d & DirectionHorizontal) != 0;
    points_[0] = {LinkPointStart | (side ? LinkPointHorizontal : LinkPointVertical), p};
    buildLink();
}

void kivLink::setInPortTo(const platform::Point& p) {
    const int64_t d = directionForPort(p, to_);
    if (d == DirectionNone || count_ == 0) return;
    points_[static_cast<size_t>(count_ - 1)].point = p;
    buildLink();
}

void kivLink::moveOutPortTo(const platform::Point& p) {
    if (count_ < 2) return;
    platform::Point at = p;
    for (int64_t i = 0; i < count_ - 1; ++i) {
        kivLinkPoint& cur = points_[static_cast<size_t>(i)];
        cur.point = at;
        kivLinkPoint& next = points_[static_cast<size_t>(i + 1)];
        if ((next.type & LinkPointEnd) != 0) {
            // The end cannot follow: a jog takes up the offset.
            addPairAfter(i);
            break;
        }
        if ((cur.type & LinkPointHorizontal) != 0) {
            if (next.point.y == at.y) break;
            next.point.y = at.y;
            if (i == 0 && std::fabs(next.point.x - cur.point.x) < kShortStub)
                next.point.x = onLeftEdge(from_, cur.point) ? cur.point.x - kShapeStub : cur.point.x + kShapeStub;
        } else if ((cur.type & LinkPointVertical) != 0) {
            if (next.point.x == at.x) break;
            next.point.x = at.x;
            if (i == 0 && std::fabs(next.point.y - cur.point.y) < kShortStub)
                next.point.y = onTopEdge(from_, cur.point) ? cur.point.y - kShapeStub : cur.point.y + kShapeStub;
        }
        at = next.point;
    }
    normalize();
    linkChanged();
}

void kivLink::moveInPortTo(const platform::Point& p) {
    if (count_ < 2) return;
    platform::Point at = p;
    for (int64_t j = count_ - 2; j >= 0; --j) {
        points_[static_cast<size_t>(j + 1)].point = at;
        kivLinkPoint& cur = points_[static_cast<size_t>(j)];
        if ((cur.type & LinkPointStart) != 0) {
            // The start cannot follow: a jog takes up the offset.
            addPairAfter(j);
            break;
        }
        const platform::Point end = points_[static_cast<size_t>(count_ - 1)].point;
        const bool firstStep = j == count_ - 2;
        // The end-side stub test is signed: a bend on the wrong side of the edge is pushed out.
        if ((cur.type & LinkPointHorizontal) != 0) {
            if (cur.point.y == at.y) break;
            cur.point.y = at.y;
            if (firstStep) {
                if (onLeftEdge(to_, end)) {
                    if (end.x - cur.point.x < kShortStub) cur.point.x = end.x - kShapeStub;
                } else if (cur.point.x - end.x < kShortStub) {
                    cur.point.x = end.x + kShapeStub;
                }
            }
        } else if ((cur.type & LinkPointVertical) != 0) {
            if (cur.point.x == at.x) break;
            cur.point.x = at.x;
            if (firstStep) {
                if (onTopEdge(to_, end)) {
                    if (end.y - cur.point.y < kShortStub) cur.point.y = end.y - kShapeStub;
                } else if (cur.point.y - end.y < kShortStub) {
                    cur.point.y = end.y + kShapeStub;
                }
            }
        }
        at = cur.point;
    }
    normalize();
    linkChanged();
}

platform::Rect kivLink::restrictionOf(int64_t k) const {
    if (k < 0 || k >= count_) return kFree;
    const kivLinkPoint& start = points_[0];
    const kivLinkPoint& end = points_[static_cast<size_t>(count_ - 1)];
    if (k == 0 && from_) return portBand(*from_, start.point, (start.type & LinkPointHorizontal) != 0);
    if (k == count_ - 1 && to_) return portBand(*to_, end.point, (end.type & LinkPointVertical) != 0);
    double minX = 0, minY = 0, maxX = kNoLimit, maxY = kNoLimit;
    if (k == 1) {
        if ((start.type & LinkPointHorizontal) != 0) {
            if (onLeftEdge(from_, start.point)) maxX = start.point.x - kShapeStub;
            else minX = start.point.x + kShapeStub;
        } else if (onTopEdge(from_, start.point)) {
            maxY = start.point.y - kShapeStub;
        } else {
            minY = start.point.y + kShapeStub;
        }
    }
    if (k == count_ - 2 && to_) {
        if ((end.type & LinkPointVertical) != 0) {
            if (onLeftEdge(to_, end.point)) maxX = end.point.x - kShapeStub;
            else minX = end.point.x + kShapeStub;
        } else if (onTopEdge(to_, end.point)) {
            maxY = end.point.y - kShapeStub;
        } else {
            minY = end.point.y + kShapeStub;
        }
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void kivLink::movePoint(int64_t k, const platform::Point& p) {
    if (k < 0 || k >= count_) return;
    const platform::Rect r = restrictionOf(k);
    const platform::Rect rp = k > 0 ? restrictionOf(k - 1) : kFree;
    const platform::Rect rn = k < count_ - 1 ? restrictionOf(k + 1) : kFree;
    kivLinkPoint& point = points_[static_cast<size_t>(k)];
    const bool horizontalNext = (point.type & LinkPointHorizontal) != 0;
    // The segment before shares x with the previous point when the next one is horizontal.
    const platform::Rect& forX = horizontalNext ? rp : rn;
    const platform::Rect& forY = horizontalNext ? rn : rp;
    const double x = clampTo(p.x, r.x, r.x + r.width, forX.x, forX.x + forX.width);
    const double y = clampTo(p.y, r.y, r.y + r.height, forY.y, forY.y + forY.height);
    point.point = {x, y};
    if (horizontalNext) {
        if (k > 0) points_[static_cast<size_t>(k - 1)].point.x = x;
        if (k < count_ - 1) points_[static_cast<size_t>(k + 1)].point.y = y;
    } else {
        if (k > 0) points_[static_cast<size_t>(k - 1)].point.y = y;
        if (k < count_ - 1) points_[static_cast<size_t>(k + 1)].point.x = x;
    }
    linkChanged();
}

void kivLink::fitToGird(int64_t k) {
    if (k < 0 || k >= count_) return;
    const platform::Point p = points_[static_cast<size_t>(k)].point;
    movePoint(k, {rectmath::snap(p.x), rectmath::snap(p.y)});
    normalizePorts();
    normalize();
}

void kivLink::fitToGird() {
    if (count_ >= 2) {
        for (int64_t i = 0; i < count_ - 1; ++i) {
            platform::Point& p = points_[static_cast<size_t>(i)].point;
            p = {rectmath::snap(p.x), rectmath::snap(p.y)};
        }
    }
    normalize();
}

void kivLink::normalize() {
    if (count_ < 3) return;
    auto at = [this](int64_t i) { return points_[static_cast<size_t>(i)].point; };
    auto between = [](double v, double a, double b) { return (a < v && v < b) || (b < v && v < a); };
    int64_t i = 0;
    while (i < count_ - 2) {
        const kivLinkPoint& p = points_[static_cast<size_t>(i)];
        if ((p.type & (LinkPointStart | LinkPointEnd)) != 0 || !(p.point == at(i + 1))) {
            ++i;
            continue;
        }
        // Next to a port the pair stays where taking it away would turn the stub back
        // through the object.
        bool stays = false;
        if (i == 1) {
            const platform::Point s = at(0), p2 = at(1), p3 = at(3);
            stays = s.y == p2.y ? between(s.x, p2.x, p3.x) : between(s.y, p2.y, p3.y);
        }
        if (!stays && i == count_ - 3 && count_ >= 4) {
            const platform::Point e = at(count_ - 1), pair = at(i), before = at(count_ - 4);
            stays = e.y == pair.y ? between(e.x, pair.x, before.x) : between(e.y, pair.y, before.y);
        }
        if (stays) {
            ++i;
            continue;
        }
        removePointsFrom(i, i + 1);
    }
}

void kivLink::normalizePorts() {
    if (count_ < 2) return;
    if (from_) {
        const std::optional<StubDetour> detour =
            stubDetour(from_->rect(), points_[0].point, points_[1].point,
                       count_ >= 3 ? std::optional<platform::Point>(points_[2].point) : std::nullopt);
        if (detour) {
            addEmptyPointsAfter(0, 4);
            int64_t type = detour->horizontal ? LinkPointVertical : LinkPointHorizontal;
            for (int64_t i = 0; i < 4; ++i, type = 3 - type) points_[static_cast<size_t>(1 + i)] = {type, detour->points[i]};
        }
    }
    if (to_ && count_ >= 2) {
        const int64_t old = count_;
        const std::optional<StubDetour> detour = stubDetour(
            to_->rect(), points_[static_cast<size_t>(old - 1)].point, points_[static_cast<size_t>(old - 2)].point,
            old >= 3 ? std::optional<platform::Point>(points_[static_cast<size_t>(old - 3)].point) : std::nullopt);
        if (detour) {
            addEmptyPointsAfter(old - 2, 4);
            // Laid out backward from the end, so the types run the other way.
            int64_t type = detour->horizontal ? LinkPointHorizontal : LinkPointVertical;
            for (int64_t i = 0; i < 4; ++i, type = 3 - type)
                points_[static_cast<size_t>(count_ - 2 - i)] = {type, detour->points[i]};
        }
    }
    normalize();
}
