// The area of a group: an outline that follows the group rectangle clockwise from its top-left
// corner and detours around every member sticking out of it (each member taken grown by 20),
// then cuts its rounded corners with quadratic curves. The edges are walked in order (top,
// right, bottom, left); a member overhanging a corner carries the walk past the next edge.
#include <cmath>

#include "objects/kivGroup.h"
#include "objects/ColorIdentifiers.h"
#include "platform/graphics/Context.h"

namespace {

constexpr double kMemberMargin = 20;

struct Vertex {
    platform::Point p;
    bool rounded;
};

struct Grown {
    double x, y, r, b;  // left, top, right, bottom
};

class Outline {
public:
    explicit Outline(bool roundedCorners) : corners_(roundedCorners) {}
    void corner(double x, double y) { v_.push_back({{x, y}, corners_}); }
    void member(double x, double y) { v_.push_back({{x, y}, true}); }
    // Two detours whose margins meet share one climb: the return of the first is dropped
    // instead of climbing again.
    void merged(double x, double y) {
        if (!v_.empty() && v_.back().p.x == x && v_.back().p.y == y) v_.pop_back();
        else member(x, y);
    }
    const std::vector<Vertex>& vertices() const { return v_; }

private:
    bool corners_;
    std::vector<Vertex> v_;
};

// Moves from `v` toward `to`: by `r` along an axis where the distance exceeds it, else by half.
platform::Point cut(const platform::Point& v, const platform::Point& to, double r) {
    auto step = [r](double d) { return std::fabs(d) > r ? std::copysign(r, d) : d / 2; };
    return {v.x + step(to.x - v.x), v.y + step(to.y - v.y)};
}

std::vector<Vertex> girthVertices(const platform::Rect& rect, const std::vector<Grown>& members, bool rounded) {
    const double X = rect.minX(), Y = rect.minY(), R = rect.maxX(), B = rect.maxY();
    Outline o(rounded);
    o.corner(X, Y);
    const Grown* carried = nullptr;  // the member that carried the walk past an edge
    double rightFrom = Y, bottomFrom = R, leftFrom = B;
    bool skipRight = false, skipBottom = false;

    // Top edge, left to right.
    if (R - X > 0) {
        for (double x = X; x < R;) {
            const Grown* pick = nullptr;
            for (const auto& m : members) {
                if (m.y < Y && m.x >= x && m.x < R && (!pick || m.x < pick->x)) pick = &m;
            }
            if (!pick) {
                o.corner(R, Y);
                break;
            }
            o.merged(pick->x, Y);
            o.member(pick->x, pick->y);
            o.member(pick->r, pick->y);
            if (pick->r > R) {
                o.member(pick->r, pick->b);
                o.member(R, pick->b);
                rightFrom = pick->b;
                carried = pick;
                break;
            }
            o.member(pick->r, Y);
            x = pick->r;
        }
    }
    if (carried && carried->b > B) {
        // It covers the top-right corner and the whole right side.
        o.member(carried->x, carried->b);
        o.member(carried->x, B);
        bottomFrom = carried->x;
        skipRight = true;
    } else {
        carried = nullptr;
    }

    // Right edge, top to bottom.
    if (!skipRight) {
        for (double y = rightFrom; y < B;) {
            const Grown* pick = nullptr;
            for (const auto& m : members) {
                if (m.r > R && m.y >= y && m.y < B && (!pick || m.y < pick->y)) pick = &m;
            }
            if (!pick) {
                o.corner(R, B);
                break;
            }
            o.merged(R, pick->y);
            o.member(pick->r, pick->y);
            o.member(pick->r, pick->b);
            if (pick->b > B) {
                o.member(pick->x, pick->b);
                o.member(pick->x, B);
                bottomFrom = pick->x;
                carried = pick;
                break;
            }
            o.member(R, pick->b);
            y = pick->b;
        }
    }
    if (carried && carried->x < X) {
        // It covers the bottom-right corner and the whole bottom.
        o.member(carried->x, carried->y);
        o.member(X, carried->y);
        leftFrom = carried->y;
        skipBottom = true;
    }

    // Bottom edge, right to left.
    if (!skipBottom) {
        for (double x = bottomFrom; x > X;) {
            const Grown* pick = nullptr;
            for (const auto& m : members) {
                if (m.b > B && m.r <= x && m.r > X && (!pick || m.r > pick->r)) pick = &m;
            }
            if (!pick) {
                o.corner(X, B);
                break;
            }
            o.merged(pick->r, B);
            o.member(pick->r, pick->b);
            o.member(pick->x, pick->b);
            if (pick->x < X) {
                o.member(pick->x, pick->y);
                o.member(X, pick->y);
                leftFrom = pick->y;
                break;
            }
            o.member(pick->x, B);
            x = pick->x;
        }
    }

    // Left edge, bottom to top.
    for (double y = leftFrom; y > Y;) {
        const Grown* pick = nullptr;
        for (const auto& m : members) {
            if (m.x < X && m.b <= y && m.b > Y && (!pick || m.b > pick->b)) pick = &m;
        }
        if (!pick) {
            o.corner(X, Y);
            break;
        }
        o.merged(X, pick->b);
        o.member(pick->x, pick->b);
        o.member(pick->x, pick->y);
        o.member(X, pick->y);
        if (pick->y < Y) {
            o.corner(X, Y);
            break;
        }
        y = pick->y;
    }
    return o.vertices();
}

platform::gfx::Path pathOf(const std::vector<Vertex>& v, double radius) {
    platform::gfx::Path path;
    if (v.empty()) return path;
    path.moveTo(v.front().p.x, v.front().p.y);
    for (std::size_t i = 1; i + 1 < v.size(); ++i) {
        if (!v[i].rounded) {
            path.lineTo(v[i].p.x, v[i].p.y);
            continue;
        }
        const platform::Point in = cut(v[i].p, v[i - 1].p, radius);
        const platform::Point out = cut(v[i].p, v[i + 1].p, radius);
        path.lineTo(in.x, in.y);
        path.quadCurveTo(v[i].p.x, v[i].p.y, out.x, out.y);
    }
    if (v.size() > 1) path.lineTo(v.back().p.x, v.back().p.y);
    return path;
}

}  // namespace

const platform::gfx::Path& kivGroup::girthPath(int64_t layer) {
    if (girthPath_ && girthPathLayer_ == layer) return *girthPath_;
    std::vector<Grown> grown;
    for (const auto& m : kivObjectsForLayer(layer).value_or(ObjectList{})) {
        const platform::Rect r = m->rect();
        grown.push_back({r.minX() - kMemberMargin, r.minY() - kMemberMargin, r.maxX() + kMemberMargin,
                         r.maxY() + kMemberMargin});
    }
    girthPath_ = pathOf(girthVertices(rect_, grown, altCount_ == ModeBox), gR_);
    girthPathLayer_ = layer;
    return *girthPath_;
}

void kivGroup::drawArea(platform::gfx::Context& ctx, int64_t layer, const platform::Rect& r) {
    ctx.beginPath();
    if (r == rect_) {
        ctx.addPath(girthPath(layer));
    } else {
        // A dragged group brings a plain rounded area along: the outline belongs to the stored rect.
        const double rad = gR_;
        ctx.moveTo(r.x + rad, r.y);
        ctx.addArc(r.maxX() - rad, r.y + rad, rad, -M_PI / 2, 0, 0);
        ctx.addArc(r.maxX() - rad, r.maxY() - rad, rad, 0, M_PI / 2, 0);
        ctx.addArc(r.x + rad, r.maxY() - rad, rad, M_PI / 2, M_PI, 0);
        ctx.addArc(r.x + rad, r.y + rad, rad, M_PI, 3 * M_PI / 2, 0);
    }
    ctx.setFillColor(platform::gfx::Color::rgba(fillColorRed(), fillColorGreen(), fillColorBlue(),
                                                fillColorAlpha() * schemeGroupAlpha()));
    if (altCount_ == ModeBox) {
        ctx.setLineDash(0, {5, 5});
        ctx.setLineWidth(1.0);
    } else {
        ctx.setLineWidth(0.5);
    }
    setStrokeColor(ctBase, ctx);
    ctx.fillStroke(platform::gfx::FillRule::NonZero);
    ctx.setLineDash(0, {});
}
