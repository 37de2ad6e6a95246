/*
 * Records each drawing call as an element, a kind plus its numbers, and computes no geometry while
 * the path is built. Questions about the shape are answered by replaying the elements into a
 * temporary cairo context and asking cairo there.
 */
#include "platform/graphics/Path.h"

#include <cairo.h>

#include "platform/graphics/CairoContext.h"

namespace platform::gfx {

void Path::moveTo(double x, double y) { elements_.push_back({Kind::Move, {x, y}}); }
void Path::lineTo(double x, double y) { elements_.push_back({Kind::Line, {x, y}}); }
void Path::curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    elements_.push_back({Kind::Curve, {c1x, c1y, c2x, c2y, x, y}});
}
void Path::quadCurveTo(double cx, double cy, double x, double y) {
    elements_.push_back({Kind::QuadCurve, {cx, cy, x, y}});
}
void Path::addArc(double cx, double cy, double radius, double startAngle, double endAngle, int clockwise) {
    elements_.push_back({Kind::Arc, {cx, cy, radius, startAngle, endAngle, static_cast<double>(clockwise)}});
}
void Path::addRect(const Rect& r) { elements_.push_back({Kind::Rect, {r.x, r.y, r.width, r.height}}); }
void Path::addEllipse(const Rect& r) { elements_.push_back({Kind::Ellipse, {r.x, r.y, r.width, r.height}}); }
void Path::addRoundedRect(const Rect& r, double radius) {
    elements_.push_back({Kind::RoundedRect, {r.x, r.y, r.width, r.height, radius}});
}
void Path::close() { elements_.push_back({Kind::Close, {}}); }

namespace {

// A throwaway context for geometry queries; nothing is drawn.
template <class Query>
auto withScratch(const Path& path, Query&& query) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(s);
    // The lambda's scope ends ctx before cr is destroyed below, while the answer outlives both.
    auto result = [&] {
        CairoContext ctx(cr);
        ctx.addPath(path);
        return query(cr);
    }();
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return result;
}

}  // namespace

Rect Path::bounds() const {
    if (elements_.empty()) return {};
    return withScratch(*this, [](cairo_t* cr) {
        double x0, y0, x1, y1;
        // Cairo ignores surface size and clip here, so the 1×1 surface does not limit the box;
        // corners (10, 20) and (40, 60) give {10, 20, 30, 40}.
        cairo_path_extents(cr, &x0, &y0, &x1, &y1);
        return Rect{x0, y0, x1 - x0, y1 - y0};
    });
}

bool Path::contains(Point p, FillRule rule) const {
    if (elements_.empty()) return false;
    return withScratch(*this, [&](cairo_t* cr) {
        // The rule decides overlaps: a point inside two rectangles of the same direction is in
        // under NonZero and out under EvenOdd.
        cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        return cairo_in_fill(cr, p.x, p.y) != 0;
    });
}

}  // namespace platform::gfx
