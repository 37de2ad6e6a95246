/*
 * Draws shapes, images, gradients, text and PDF pages through a cairo_t. Transform, clip, path and
 * line settings live in cairo; colours, fill tile, alpha and shadow live in the top entry of
 * states_, and save and restore move both stacks in step. Shapes, images and text put their source
 * on cr_ and hand a draw callback to withShadow, which may run it on a shadow mask first. Filling
 * and stroking use up the path, while image and text drawing sets it aside with PathKeeper. A
 * transparency layer is a save plus a cairo group, its depth kept in layers_.
 */
#include "platform/graphics/CairoContext.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/graphics/PdfDocument.h"
#include "platform/graphics/Shadow.h"
#include "platform/graphics/TextLayout.h"

namespace platform::gfx {

// The settings cairo has no place for, one entry per save level. They take effect when something
// is drawn, not when they are set.
struct CairoContext::State {
    Color fill = Color::black();
    Color stroke = Color::black();
    // When set, fills use this tile instead of `fill`, which keeps its value meanwhile.
    std::optional<Image> pattern;
    double alpha = 1;
    Size shadowOffset;
    double shadowBlur = 0;
    Color shadowColor = Color::clear();
};

namespace {

cairo_fill_rule_t cairoRule(FillRule rule) {
    return rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

// Keeps the current path aside while an operation that must not touch it runs.
class PathKeeper {
public:
    // An empty path is not copied: path_ stays null and the destructor then does nothing. The copy
    // is in user space, so the transform must be the same at destruction as here, or the path
    // comes back displaced.
    explicit PathKeeper(cairo_t* cr) : cr_(cr) {
        if (cairo_has_current_point(cr)) {
            path_ = cairo_copy_path(cr);
            cairo_new_path(cr);
        }
    }
    ~PathKeeper() {
        if (!path_) return;
        cairo_new_path(cr_);
        cairo_append_path(cr_, path_);
        cairo_path_destroy(path_);
    }
    // A copy would append and free the same cairo_path_t twice.
    PathKeeper(const PathKeeper&) = delete;
    PathKeeper& operator=(const PathKeeper&) = delete;

private:
    cairo_t* cr_;
    cairo_path_t* path_ = nullptr;
};

// Both conversions use the order xx, yx, xy, yy, x0, y0, so a point maps as x' = a*x + c*y + tx
// and y' = b*x + d*y + ty.
AffineTransform fromCairo(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }
cairo_matrix_t toCairo(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// Whether cairo takes `m` as a transform or a pattern matrix: finite and invertible. On any
// other it fails the whole context for good, dropping all later drawing, so callers skip
// what such a matrix would draw (a singular one draws nothing anyway).
bool usable(const cairo_matrix_t& m) {
    for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0})
        if (!std::isfinite(v)) return false;
    // cairo_matrix_invert overwrites its argument, so the test runs on a copy and `m` stays as it
    // was.
    cairo_matrix_t inverse = m;
    return cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS;
}

// On an unusable matrix the current transform simply stays, and later drawing goes on in the old
// coordinates.
void transformBy(cairo_t* cr, const cairo_matrix_t& m) {
    if (usable(m)) cairo_transform(cr, &m);
}

}  // namespace

// Takes a reference of its own, so the caller keeps and must still release the one it holds. The
// first State is pushed here because state() reads the back of states_, which must therefore never
// be empty.
CairoContext::CairoContext(cairo_t* cr, double backingScale) : cr_(cairo_reference(cr)), backingScale_(backingScale) {
    states_.emplace_back();
}

CairoContext::~CairoContext() { cairo_destroy(cr_); }

CairoContext::State& CairoContext::state() { return states_.back(); }
const CairoContext::State& CairoContext::state() const { return states_.back(); }

// The new level starts as a copy of the current one, so settings carry over until they are
// changed.
void CairoContext::save() {
    cairo_save(cr_);
    states_.push_back(states_.back());
}

// A refused restore touches neither stack. Popping only one of them would pair cairo's transform
// and clip with the colours and alpha of another level.
void CairoContext::restore() {
    if (states_.size() <= 1) return;  // unbalanced restore: nothing to go back to
    if (!layers_.empty() && saveDepth() <= layers_.back()) return;  // would reach past a layer
    cairo_restore(cr_);
    states_.pop_back();
}

// The bottom State is not counted, so a fresh context has depth 0.
std::size_t CairoContext::saveDepth() const { return states_.size() - 1; }

// Layers opened above `depth` are ended first, because restore() will not cross them. With a save
// (depth 1), a layer (depth 2) and another save (depth 3), going to 1 ends the layer, which itself
// steps from 3 to 2 and then to 1. A layer recorded exactly at `depth` stays open, and a depth
// above the current one changes nothing.
void CairoContext::restoreToDepth(std::size_t depth) {
    while (!layers_.empty() && layers_.back() > depth) endTransparencyLayer();
    while (saveDepth() > depth) restore();
}

// Singular and non-finite transforms are ignored (see usable()).
void CairoContext::translate(double x, double y) {
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, x, y);
    transformBy(cr_, m);
}
void CairoContext::scale(double sx, double sy) {
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, sx, sy);
    transformBy(cr_, m);
}
void CairoContext::rotate(double angle) {
    cairo_matrix_t m;
    cairo_matrix_init_rotate(&m, angle);
    transformBy(cr_, m);
}
void CairoContext::concat(const AffineTransform& t) { transformBy(cr_, toCairo(t)); }
AffineTransform CairoContext::currentTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return fromCairo(m);
}

void CairoContext::beginPath() { cairo_new_path(cr_); }
void CairoContext::moveTo(double x, double y) { cairo_move_to(cr_, x, y); }
void CairoContext::lineTo(double x, double y) { cairo_line_to(cr_, x, y); }
void CairoContext::curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    cairo_curve_to(cr_, c1x, c1y, c2x, c2y, x, y);
}
void CairoContext::quadCurveTo(double cx, double cy, double x, double y) {
    // Without a current point the curve starts at its control point. From (0,0) with control (3,3)
    // to (6,0), the cubic's control points below come out as (2,2) and (4,2).
    if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, cx, cy);
    double x0, y0;
    cairo_get_current_point(cr_, &x0, &y0);
    // The cubic with the same shape: control points 2/3 of the way to the quadratic's.
    cairo_curve_to(cr_, x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x),
                   y + 2.0 / 3 * (cy - y), x, y);
}
// A negative radius counts as 0. Cairo's angles grow from the x axis towards the y axis, so the
// falling angles of a nonzero `clockwise` look clockwise where y points up and the other way where
// y points down. Cairo joins an existing current point to the start of the arc with a line.
void CairoContext::addArc(double cx, double cy, double radius, double startAngle, double endAngle, int clockwise) {
    radius = std::max(radius, 0.0);
    if (clockwise)
        cairo_arc_negative(cr_, cx, cy, radius, startAngle, endAngle);
    else
        cairo_arc(cr_, cx, cy, radius, startAngle, endAngle);
}
void CairoContext::addRect(const Rect& r) { cairo_rectangle(cr_, r.x, r.y, r.width, r.height); }
void CairoContext::addEllipse(const Rect& r) {
    cairo_matrix_t saved, unit;
    cairo_get_matrix(cr_, &saved);
    // The unit circle mapped onto the rectangle.
    cairo_matrix_init_translate(&unit, r.midX(), r.midY());
    cairo_matrix_scale(&unit, r.width / 2, r.height / 2);
    // A rectangle without width or height gives a singular matrix and adds nothing to the path.
    // For one of 40 by 20 at the origin the matrix scales by 20 and 10 around (20,10).
    if (!usable(unit)) return;
    // Keeps cairo from drawing a line from the previous point to the start of the circle.
    cairo_new_sub_path(cr_);
    cairo_transform(cr_, &unit);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr_);
    // The points were transformed as they were added, so the matrix can go back now. Left in
    // place, it would distort the pen of a later stroke and shift all that follows.
    cairo_set_matrix(cr_, &saved);
}
void CairoContext::addRoundedRect(const Rect& rect, double radius) {
    // Makes width and height non-negative, which also keeps the upper bound of the clamp below
    // from falling under its lower one.
    Rect r = rect.standardized();
    // At most half the shorter side: a radius of 30 on a 100 by 40 rectangle becomes 20, and the
    // short ends turn into half circles.
    double rad = std::clamp(radius, 0.0, std::min(r.width, r.height) / 2);
    if (rad <= 0) {
        addRect(r);
        return;
    }
    // Four quarter circles, starting at the corner of largest x and smallest y; cairo_arc itself
    // adds the straight edges between them.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, r.maxX() - rad, r.minY() + rad, rad, -M_PI / 2, 0);
    cairo_arc(cr_, r.maxX() - rad, r.maxY() - rad, rad, 0, M_PI / 2);
    cairo_arc(cr_, r.minX() + rad, r.maxY() - rad, rad, M_PI / 2, M_PI);
    cairo_arc(cr_, r.minX() + rad, r.minY() + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}
void CairoContext::closePath() { cairo_close_path(cr_); }

void CairoContext::setSourceColor(const Color& c) {
    // The context's alpha is folded into the colour, so 0.5 on a colour of alpha 0.5 paints at
    // 0.25. An image source cannot carry it this way and is faded when drawn.
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a * state().alpha);
}

void CairoContext::setFillSource() {
    const State& s = state();
    if (!s.pattern) {
        setSourceColor(s.fill);
        return;
    }
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s.pattern->cairoSurface());
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    // A pattern matrix maps user space to pattern pixels. For an image of scale 2 a tile 64 pixels
    // wide therefore repeats every 32 units.
    cairo_matrix_init_scale(&m, s.pattern->scale(), s.pattern->scale());
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr_, p);
    // The context holds its own reference since cairo_set_source, so this one can go.
    cairo_pattern_destroy(p);
}

// The colour's alpha alone decides; offset and blur do not matter here.
bool CairoContext::hasShadow() const { return state().shadowColor.a > 0; }

// Draws the operation's shape into an alpha mask at the offset, blurs it and paints the
// shadow colour through it, then lets the operation draw. `draw(cr)` paints onto `cr` with
// the path (if any) already in place.
template <class Draw>
void CairoContext::withShadow(const Rect& userExtents, Draw&& draw) {
    // Callers pass an empty rectangle when there is no shadow, to save measuring the shape. Empty
    // extents with a shadow set also end here: the operation still draws, without one.
    if (!hasShadow() || userExtents.isEmpty()) {
        draw(cr_);
        return;
    }
    const State& s = state();
    ShadowSpec spec{s.shadowOffset, s.shadowBlur, s.shadowColor};
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    double cx0, cy0, cx1, cy1;
    // Cairo reports the clip in user space. It is mapped through the same matrix as the shape's
    // extents, so both reach paintShadow in one coordinate space.
    cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
    AffineTransform userToBase = fromCairo(m);
    Rect clipBase = userToBase.apply(Rect{cx0, cy0, cx1 - cx0, cy1 - cy0});
    // PDF pages have no pixels of their own: rasterise at twice the point size there.
    double resolution = std::max(backingScale_, 2.0);
    paintShadow(cr_, userToBase, userToBase.apply(userExtents), clipBase, resolution, spec,
                [&](cairo_t* mask) {
                    if (cairo_has_current_point(cr_)) {
                        cairo_path_t* path = cairo_copy_path(cr_);
                        cairo_append_path(mask, path);
                        cairo_path_destroy(path);
                    }
                    // Line settings belong to a single cairo_t. Without these copies a shadow
                    // could differ from its stroke in width, ends, corners or dashes.
                    cairo_set_line_width(mask, cairo_get_line_width(cr_));
                    cairo_set_line_cap(mask, cairo_get_line_cap(cr_));
                    cairo_set_line_join(mask, cairo_get_line_join(cr_));
                    cairo_set_miter_limit(mask, cairo_get_miter_limit(cr_));
                    int dashes = cairo_get_dash_count(cr_);
                    if (dashes > 0) {
                        // cairo_get_dash writes as many values as the count says, so the buffer
                        // must have that size beforehand.
                        std::vector<double> d(static_cast<std::size_t>(dashes));
                        double offset = 0;
                        cairo_get_dash(cr_, d.data(), &offset);
                        cairo_set_dash(mask, d.data(), dashes, offset);
                    }
                    cairo_set_fill_rule(mask, cairo_get_fill_rule(cr_));
                    // Drawing the mask with the real source carries its transparency over: a fill
                    // at alpha 0.5 casts a weaker shadow than an opaque one.
                    cairo_set_source(mask, cairo_get_source(cr_));
                    draw(mask);
                });
    // Comes last so the shape covers its shadow. The callback has then run on two contexts, so it
    // must draw only on the one it is given.
    draw(cr_);
}

namespace {

Rect userFillExtents(cairo_t* cr) {
    // Cairo leaves the clip out of account here but honours the fill rule, which must be set
    // before.
    double x0, y0, x1, y1;
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect userStrokeExtents(cairo_t* cr) {
    // These extents include the pen: a line of width 10 from (0,0) to (100,0) with butt caps gives
    // a box from y -5 to 5, while its fill extents are empty.
    double x0, y0, x1, y1;
    cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Fills with `alpha` applied to a pattern source (a colour carries its alpha itself).
void fillWithAlpha(cairo_t* cr, double alpha, bool pattern) {
    // The preserve variant leaves the path for a stroke that follows.
    if (!pattern || alpha >= 1) {
        cairo_fill_preserve(cr);
        return;
    }
    cairo_pattern_t* source = cairo_pattern_reference(cairo_get_source(cr));
    // cairo_fill has no alpha argument, so the tile is painted at full strength into a group,
    // which is then faded as a whole. Afterwards the group, not the tile, is the source of `cr`.
    cairo_push_group(cr);
    cairo_set_source(cr, source);
    cairo_fill_preserve(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(source);
}

}  // namespace

void CairoContext::fill(FillRule rule) {
    // Fill rule and source must be in place before the extents are measured and withShadow copies
    // both to its mask.
    cairo_set_fill_rule(cr_, cairoRule(rule));
    setFillSource();
    bool pattern = state().pattern.has_value();
    double alpha = state().alpha;
    Rect extents = hasShadow() ? userFillExtents(cr_) : Rect{};
    withShadow(extents, [&](cairo_t* cr) { fillWithAlpha(cr, alpha, pattern); });
    // The drawing kept the path, so it is dropped here and the next shape starts afresh.
    cairo_new_path(cr_);
}

void CairoContext::strokeKeepingPath(cairo_t* cr) { cairo_stroke_preserve(cr); }

void CairoContext::stroke() {
    // Strokes take the plain colour even while a fill tile is set.
    setSourceColor(state().stroke);
    Rect extents = hasShadow() ? userStrokeExtents(cr_) : Rect{};
    withShadow(extents, [this](cairo_t* cr) { strokeKeepingPath(cr); });
    cairo_new_path(cr_);
}

void CairoContext::fillStroke(FillRule rule) {
    cairo_set_fill_rule(cr_, cairoRule(rule));
    bool pattern = state().pattern.has_value();
    double alpha = state().alpha;
    // Worked out beforehand because the callback sets it on whichever context it is given, and
    // setSourceColor writes only to cr_.
    Color strokeColor = state().stroke.withAlpha(state().stroke.a * alpha);
    // The stroke reaches half a line width beyond the fill, so the fill's extents alone would be
    // too small.
    Rect extents = hasShadow() ? userFillExtents(cr_).unionWith(userStrokeExtents(cr_)) : Rect{};
    setFillSource();
    // One shadow for the whole shape: the mask gets both the fill and the stroke.
    withShadow(extents, [&](cairo_t* cr) {
        // The extra reference keeps the fill source alive while the group and the stroke colour
        // replace it on the context.
        cairo_pattern_t* fillSource = cairo_pattern_reference(cairo_get_source(cr));
        fillWithAlpha(cr, alpha, pattern);
        cairo_set_source_rgba(cr, strokeColor.r, strokeColor.g, strokeColor.b, strokeColor.a);
        strokeKeepingPath(cr);
        cairo_set_source(cr, fillSource);
        cairo_pattern_destroy(fillSource);
    });
    cairo_new_path(cr_);
}

void CairoContext::clip(FillRule rule) {
    cairo_set_fill_rule(cr_, cairoRule(rule));
    // Narrows the existing clip and uses up the path. A clip can only shrink; restoring to an
    // earlier save is the way to widen it again.
    cairo_clip(cr_);
}

void CairoContext::clipToRect(const Rect& r) {
    // Takes the current path out of the way, so that the clip is the rectangle alone, and puts it
    // back afterwards.
    PathKeeper keep(cr_);
    cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
    cairo_clip(cr_);
}

// A width of 0 strokes nothing in cairo. The width is measured in user space when the stroke is
// drawn, so a later scale changes it.
void CairoContext::setLineWidth(double width) { cairo_set_line_width(cr_, std::max(width, 0.0)); }
void CairoContext::setLineCap(LineCap cap) {
    cairo_set_line_cap(cr_, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                            : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                     : CAIRO_LINE_CAP_BUTT);
}
void CairoContext::setLineJoin(LineJoin join) {
    cairo_set_line_join(cr_, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                             : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                       : CAIRO_LINE_JOIN_MITER);
}
void CairoContext::setLineDash(double phase, const std::vector<double>& lengths) {
    // Cairo rejects negative lengths and all-zero patterns; treat them as a solid line.
    bool valid = !lengths.empty() && std::all_of(lengths.begin(), lengths.end(), [](double v) { return v >= 0; }) &&
                 std::any_of(lengths.begin(), lengths.end(), [](double v) { return v > 0; });
    // An invalid pattern clears any earlier dash instead of leaving it on: {0,0} and {4,-1} both
    // give a solid line, while {4,2} draws 4 and skips 2.
    if (!valid) {
        cairo_set_dash(cr_, nullptr, 0, 0);
        return;
    }
    cairo_set_dash(cr_, lengths.data(), static_cast<int>(lengths.size()), phase);
}
void CairoContext::setFillColor(const Color& c) {
    state().fill = c;
    // A tile takes precedence over the colour, so it must go for the new colour to show.
    state().pattern.reset();
}
void CairoContext::setStrokeColor(const Color& c) { state().stroke = c; }
Color CairoContext::fillColor() const { return state().fill; }
Color CairoContext::strokeColor() const { return state().stroke; }
void CairoContext::setFillPattern(const Image& tile) { state().pattern = tile; }
void CairoContext::setAlpha(double alpha) { state().alpha = std::clamp(alpha, 0.0, 1.0); }
void CairoContext::setShadow(Size offset, double blur, const Color& color) {
    State& s = state();
    s.shadowOffset = offset;
    s.shadowBlur = std::max(blur, 0.0);
    s.shadowColor = color;
}

void CairoContext::beginTransparencyLayer() {
    // The save comes before the depth is recorded, so the layer's own level is the one restore()
    // refuses to leave.
    save();
    layers_.push_back(saveDepth());
    State& s = state();
    // Alpha and shadow apply once, to the finished layer. Had the content kept an outer alpha of
    // 0.5 as well, it would end up at 0.25.
    s.alpha = 1;
    s.shadowColor = Color::clear();
    cairo_push_group(cr_);
}

void CairoContext::endTransparencyLayer() {
    if (layers_.empty()) return;
    // Undoes saves still open inside the layer, since cairo_pop_group must meet the level at which
    // the group was pushed.
    restoreToDepth(layers_.back());
    // Must precede the restore() below, which would otherwise refuse to leave the layer's level.
    layers_.pop_back();
    cairo_pattern_t* layer = cairo_pop_group(cr_);
    // Brings back the alpha and shadow from before the layer. The source is set only after this,
    // as restoring would discard it.
    restore();
    PathKeeper keep(cr_);
    double x0, y0, x1, y1;
    // The layer may have been drawn on anywhere within the clip, so the whole clip serves as its
    // extents.
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    double alpha = state().alpha;
    cairo_set_source(cr_, layer);
    withShadow(Rect{x0, y0, x1 - x0, y1 - y0}, [&](cairo_t* cr) { cairo_paint_with_alpha(cr, alpha); });
    cairo_pattern_destroy(layer);
}

void CairoContext::drawLinearGradient(const Gradient& g, Point start, Point end) {
    // With stops, the gradient is painted over the whole current clip; callers clip to a shape
    // first. It uses neither path nor shadow.
    if (g.stops.empty()) return;
    cairo_pattern_t* p = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const GradientStop& s : g.stops)
        cairo_pattern_add_color_stop_rgba(p, s.location, s.color.r, s.color.g, s.color.b, s.color.a);
    // Nothing past the ends.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_NONE);
    // Only the source changes inside this pair, and the restore puts the previous one back.
    cairo_save(cr_);
    cairo_set_source(cr_, p);
    cairo_paint_with_alpha(cr_, state().alpha);
    cairo_restore(cr_);
    cairo_pattern_destroy(p);
}

void CairoContext::drawImage(const Image& image, const Rect& r, ImageFit fit, bool mirrored) {
    if (r.isEmpty()) return;
    PathKeeper keep(cr_);
    Rect box = imageRect(image.size(), r, fit);
    double alpha = state().alpha;
    // An aspect-filling image overflows `r` and is cut to it; otherwise the image's own box bounds
    // the drawing.
    Rect shown = fit == ImageFit::AspectFill ? r.standardized() : box.standardized();
    cairo_pattern_t* source = cairo_pattern_create_for_surface(image.cairoSurface());
    // Repeats the border pixels outwards, so filtering at the edges does not blend in
    // transparency.
    cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
    cairo_matrix_t m;
    // Pattern space is the image's pixels: user -> pixels.
    cairo_matrix_init_identity(&m);
    // Pixels per user unit: an image 200 pixels wide in a box of 100 gives 2.
    double sx = image.pixelWidth() / box.width, sy = image.pixelHeight() / box.height;
    if (mirrored) {
        cairo_matrix_scale(&m, -sx, sy);
        // Measures from the right edge with a negative scale: in that box the left edge maps to
        // pixel 200 and the right edge to 0.
        cairo_matrix_translate(&m, -(box.x + box.width), -box.y);
    } else {
        cairo_matrix_scale(&m, sx, sy);
        cairo_matrix_translate(&m, -box.x, -box.y);
    }
    // A box side of 0 makes the scale infinite and ends here.
    if (!usable(m)) {
        cairo_pattern_destroy(source);
        return;
    }
    cairo_pattern_set_matrix(source, &m);
    cairo_set_source(cr_, source);
    cairo_pattern_destroy(source);
    withShadow(shown, [&](cairo_t* cr) {
        // Confines the clip to this callback.
        cairo_save(cr);
        cairo_rectangle(cr, shown.x, shown.y, shown.width, shown.height);
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    });
}

void CairoContext::drawStretchableImage(const Image& image, const Rect& r, const EdgeInsets& caps) {
    PathKeeper keep(cr_);
    double alpha = state().alpha;
    double scale = image.scale();
    for (const ImageSlice& slice : stretchableSlices(image.size(), r, caps)) {
        // Each slice samples only its own pixels, so stretching never pulls in a neighbour's.
        double px0 = std::round(slice.source.x * scale), py0 = std::round(slice.source.y * scale);
        // Sizes come from rounded edges, not rounded widths, so neighbouring slices meet without
        // gap or overlap: at scale 1, source edges 0, 3.4 and 7 give 3 and 4 pixels.
        double pw = std::round(slice.source.maxX() * scale) - px0, ph = std::round(slice.source.maxY() * scale) - py0;
        if (pw <= 0 || ph <= 0) continue;
        cairo_surface_t* part = cairo_surface_create_for_rectangle(image.cairoSurface(), px0, py0, pw, ph);
        cairo_pattern_t* source = cairo_pattern_create_for_surface(part);
        cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
        cairo_matrix_t m;
        // The sub-surface has its own origin, so the matrix maps the slice's destination onto
        // pixels starting at 0, without px0 and py0.
        cairo_matrix_init_scale(&m, pw / slice.dest.width, ph / slice.dest.height);
        cairo_matrix_translate(&m, -slice.dest.x, -slice.dest.y);
        // A slice squeezed to no width or height is skipped and the remaining ones are still
        // drawn. Both cairo objects are released before moving on.
        if (!usable(m)) {
            cairo_pattern_destroy(source);
            cairo_surface_destroy(part);
            continue;
        }
        cairo_pattern_set_matrix(source, &m);
        cairo_set_source(cr_, source);
        withShadow(slice.dest, [&](cairo_t* cr) {
            cairo_save(cr);
            cairo_rectangle(cr, slice.dest.x, slice.dest.y, slice.dest.width, slice.dest.height);
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, alpha);
            cairo_restore(cr);
        });
        cairo_pattern_destroy(source);
        cairo_surface_destroy(part);
    }
}

void CairoContext::drawTintedImage(const Image& image, const Rect& r, const Color& tint) {
    if (r.isEmpty()) return;
    PathKeeper keep(cr_);
    Rect box = r.standardized();
    cairo_matrix_t m;
    // Stretches the image over the whole box without keeping its proportions.
    cairo_matrix_init_scale(&m, image.pixelWidth() / box.width, image.pixelHeight() / box.height);
    cairo_matrix_translate(&m, -box.x, -box.y);
    if (!usable(m)) return;
    setSourceColor(tint);
    withShadow(box, [&](cairo_t* cr) {
        cairo_save(cr);
        cairo_rectangle(cr, box.x, box.y, box.width, box.height);
        cairo_clip(cr);
        cairo_pattern_t* mask = cairo_pattern_create_for_surface(image.cairoSurface());
        cairo_pattern_set_matrix(mask, &m);
        // The image's alpha alone acts as the stencil, and the tint set as source shows through
        // it; the image's own colours are not used.
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
        cairo_restore(cr);
    });
}

void CairoContext::drawPdfPage(const PdfDocument& doc, int index, const Rect& r) {
    PopplerPage* page = doc.newPageRef(index);
    if (!page) return;
    double pw = 0, ph = 0;
    poppler_page_get_size(page, &pw, &ph);
    // The page's points onto the rectangle (a damaged page may give sizes cairo cannot use).
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, r.x, r.y);
    // The two axes scale separately: a page of 200 by 400 points on a 100 by 100 rectangle gets
    // 0.5 and 0.25. A zero page size divides to a non-finite value here, which the check below
    // catches before cairo sees the matrix.
    cairo_matrix_scale(&m, r.width / pw, r.height / ph);
    if (pw > 0 && ph > 0 && !r.isEmpty() && usable(m)) {
        PathKeeper keep(cr_);
        double alpha = state().alpha;
        cairo_save(cr_);
        cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
        cairo_clip(cr_);
        cairo_transform(cr_, &m);
        // Poppler sets its own sources while rendering, so alpha can only be applied to the
        // finished page, through a group.
        if (alpha < 1) cairo_push_group(cr_);
        poppler_page_render(page, cr_);
        if (alpha < 1) {
            cairo_pop_group_to_source(cr_);
            cairo_paint_with_alpha(cr_, alpha);
        }
        cairo_restore(cr_);
    }
    // Releases the reference from newPageRef, also when the page was not drawn.
    g_object_unref(page);
}

namespace {

void showLayout(cairo_t* cr, const LaidOutText& laid, const Rect& r, double alpha, bool attributed) {
    cairo_save(cr);
    if (laid.clipToBox) {
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_clip(cr);
    } else {
        PangoRectangle logical;
        pango_layout_get_extents(laid.layout, nullptr, &logical);
        // Pango counts in units of 1/PANGO_SCALE, so its extents are divided before the
        // comparison. The small tolerance keeps rounding from causing a clip when all lines fit.
        if (double(logical.y + logical.height) / PANGO_SCALE > laid.drawnHeight + 1e-6) {
            // Lines below the last that fits are not drawn; the width stays free for overhangs.
            double pad = 1000;
            // Starts `pad` above the box but is only drawnHeight + pad tall, so it ends exactly at
            // r.y + drawnHeight.
            cairo_rectangle(cr, r.x - pad, r.y - pad, r.width + 2 * pad, laid.drawnHeight + pad);
            cairo_clip(cr);
        }
    }
    // Plain text has the alpha in its source colour already. Attributed runs can bring colours
    // that replace the source, so the text is faded as a group.
    bool group = attributed && alpha < 1;
    if (group) cairo_push_group(cr);
    cairo_move_to(cr, r.x, r.y);
    pango_cairo_show_layout(cr, laid.layout);
    // cairo_move_to left a current point, which cairo_restore does not remove. PathKeeper would
    // not clear it either when it had no path to keep.
    cairo_new_path(cr);
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

}  // namespace

Size CairoContext::drawText(const std::string& text, const Rect& r, const Font& font, const Color& color,
                            TextAlignment alignment, LineBreakMode mode) {
    auto laid = layoutText(text, font, r.size(), alignment, mode);
    PathKeeper keep(cr_);
    setSourceColor(color);
    double alpha = state().alpha;
    // Text can be wider than its box, so the larger width is used, or the shadow of the overhang
    // would be cut off. The height covers only the lines drawn.
    withShadow(Rect{r.x, r.y, std::max(r.width, laid->size.width), laid->drawnHeight},
               [&](cairo_t* cr) { showLayout(cr, *laid, r, alpha, false); });
    return laid->size;
}

Size CairoContext::drawText(const AttributedText& text, const Rect& r, TextAlignment alignment, LineBreakMode mode) {
    auto laid = layoutText(text, r.size(), alignment, mode);
    PathKeeper keep(cr_);
    // Black serves the runs that have no colour of their own.
    setSourceColor(Color::black());
    double alpha = state().alpha;
    withShadow(Rect{r.x, r.y, std::max(r.width, laid->size.width), laid->drawnHeight},
               [&](cairo_t* cr) { showLayout(cr, *laid, r, alpha, true); });
    return laid->size;
}

// Only a PDF context has pages to put annotations on.
void CairoContext::addLinkToURL(const Rect&, const std::string&) {}
void CairoContext::addLinkToDestination(const Rect&, const std::string&) {}
void CairoContext::addDestination(const std::string&, Point) {}

}  // namespace platform::gfx
