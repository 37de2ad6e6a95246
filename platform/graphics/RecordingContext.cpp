/*
 * Turns each drawing call into one entry of a list, holding the call's name, its arguments
 * flattened to numbers, its text and a snapshot of the current transform and colours. The state
 * calls also update that current state, so later entries show the geometry and colours they would
 * be drawn with. Transform changes are recorded before they take effect and colour changes after.
 * Saves and transparency layers share a single stack of states. Line width, dash, alpha, shadow,
 * pattern and clip are kept just as entries and are not part of the snapshot.
 */
#include "platform/graphics/RecordingContext.h"

#include "platform/graphics/TextLayout.h"

namespace platform::gfx {

namespace {
std::vector<double> rect(const Rect& r) { return {r.x, r.y, r.width, r.height}; }
// Joins argument lists left to right, so chains such as rect + extras + colour keep their order.
// The left side is taken by value and extended, leaving the caller's vector unchanged.
std::vector<double> operator+(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<double> color(const Color& c) { return {c.r, c.g, c.b, c.a}; }
}  // namespace

// Copies state_ as it stands at this moment, so whether a caller changes state_ before or after
// this call decides what the entry shows.
void RecordingContext::record(std::string name, std::vector<double> values, std::string text) {
    ops_.push_back({std::move(name), std::move(values), std::move(text), state_.transform, state_.fill, state_.stroke});
}

// Returns copies, which stay valid when more operations are recorded. An unknown name gives an
// empty list.
std::vector<RecordedOp> RecordingContext::ops(const std::string& name) const {
    std::vector<RecordedOp> out;
    for (const RecordedOp& op : ops_)
        if (op.name == name) out.push_back(op);
    return out;
}

void RecordingContext::save() {
    record("save");
    saved_.push_back(state_);
}
// An unmatched restore is still recorded but leaves the state alone, since back() on an empty
// vector is undefined. The entry carries the state from before the restore; the next one shows the
// restored state.
void RecordingContext::restore() {
    record("restore");
    if (saved_.empty()) return;
    state_ = saved_.back();
    saved_.pop_back();
}
// Recorded first, so the entry holds the transform the call started from: after translate(10, 0)
// on a fresh context, its own entry shows the initial transform and the next entry shows the moved
// one.
void RecordingContext::translate(double x, double y) {
    record("translate", {x, y});
    state_.transform = state_.transform.translated(x, y);
}
void RecordingContext::scale(double sx, double sy) {
    record("scale", {sx, sy});
    state_.transform = state_.transform.scaled(sx, sy);
}
void RecordingContext::rotate(double angle) {
    record("rotate", {angle});
    state_.transform = state_.transform.rotated(angle);
}
// The matrix goes into the values as a, b, c, d, tx, ty, and the product with the current
// transform appears from the next entry on.
void RecordingContext::concat(const AffineTransform& t) {
    record("concat", {t.a, t.b, t.c, t.d, t.tx, t.ty});
    state_.transform = state_.transform.prepending(t);
}
AffineTransform RecordingContext::currentTransform() const { return state_.transform; }

void RecordingContext::beginPath() { record("beginPath"); }
void RecordingContext::moveTo(double x, double y) { record("moveTo", {x, y}); }
void RecordingContext::lineTo(double x, double y) { record("lineTo", {x, y}); }
void RecordingContext::curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    record("curveTo", {c1x, c1y, c2x, c2y, x, y});
}
void RecordingContext::quadCurveTo(double cx, double cy, double x, double y) { record("quadCurveTo", {cx, cy, x, y}); }
// The direction flag needs the cast because a braced list of doubles rejects a non-constant int as
// narrowing.
void RecordingContext::addArc(double cx, double cy, double radius, double startAngle, double endAngle, int clockwise) {
    record("addArc", {cx, cy, radius, startAngle, endAngle, static_cast<double>(clockwise)});
}
void RecordingContext::addRect(const Rect& r) { record("addRect", rect(r)); }
void RecordingContext::addEllipse(const Rect& r) { record("addEllipse", rect(r)); }
void RecordingContext::addRoundedRect(const Rect& r, double radius) { record("addRoundedRect", rect(r) + std::vector<double>{radius}); }
void RecordingContext::closePath() { record("closePath"); }

void RecordingContext::fill(FillRule rule) { record("fill", {static_cast<double>(rule)}); }
void RecordingContext::stroke() { record("stroke"); }
void RecordingContext::fillStroke(FillRule rule) { record("fillStroke", {static_cast<double>(rule)}); }
void RecordingContext::clip(FillRule rule) { record("clip", {static_cast<double>(rule)}); }
void RecordingContext::clipToRect(const Rect& r) { record("clipToRect", rect(r)); }

void RecordingContext::setLineWidth(double width) { record("setLineWidth", {width}); }
void RecordingContext::setLineCap(LineCap cap) { record("setLineCap", {static_cast<double>(cap)}); }
void RecordingContext::setLineJoin(LineJoin join) { record("setLineJoin", {static_cast<double>(join)}); }
// The phase comes first, then the lengths: phase 2 with lengths 4 and 1 gives {2, 4, 1}, and empty
// lengths leave just the phase.
void RecordingContext::setLineDash(double phase, const std::vector<double>& lengths) {
    record("setLineDash", std::vector<double>{phase} + lengths);
}
// The state changes before recording, so the entry's own fillColor already equals the new colour,
// unlike the transform calls.
void RecordingContext::setFillColor(const Color& c) {
    state_.fill = c;
    record("setFillColor", color(c));
}
void RecordingContext::setStrokeColor(const Color& c) {
    state_.stroke = c;
    record("setStrokeColor", color(c));
}
// Just the tile's size is kept. The fill colour in the state stays as it was, so later entries
// still report the last colour set.
void RecordingContext::setFillPattern(const Image& tile) {
    record("setFillPattern", {tile.size().width, tile.size().height});
}
void RecordingContext::setAlpha(double alpha) { record("setAlpha", {alpha}); }
void RecordingContext::setShadow(Size offset, double blur, const Color& c) {
    record("setShadow", std::vector<double>{offset.width, offset.height, blur} + color(c));
}

// Pushes onto the same stack as save(), so layers and saves must be closed in reverse order of
// opening; otherwise each end call pops the other's state.
void RecordingContext::beginTransparencyLayer() {
    record("beginTransparencyLayer");
    saved_.push_back(state_);
}
void RecordingContext::endTransparencyLayer() {
    record("endTransparencyLayer");
    if (saved_.empty()) return;
    state_ = saved_.back();
    saved_.pop_back();
}

// Four coordinates are followed by five numbers per stop (location, r, g, b, a), so two stops give
// 14 values.
void RecordingContext::drawLinearGradient(const Gradient& g, Point start, Point end) {
    std::vector<double> v{start.x, start.y, end.x, end.y};
    for (const GradientStop& s : g.stops) v = v + std::vector<double>{s.location} + color(s.color);
    record("drawLinearGradient", v);
}
void RecordingContext::drawImage(const Image& image, const Rect& r, ImageFit fit, bool mirrored) {
    record("drawImage", rect(r) + std::vector<double>{static_cast<double>(fit), mirrored ? 1.0 : 0.0});
}
void RecordingContext::drawStretchableImage(const Image&, const Rect& r, const EdgeInsets& caps) {
    record("drawStretchableImage", rect(r) + std::vector<double>{caps.top, caps.left, caps.bottom, caps.right});
}
void RecordingContext::drawTintedImage(const Image& image, const Rect& r, const Color& tint) {
    record("drawTintedImage", rect(r) + color(tint));
}
void RecordingContext::drawPdfPage(const PdfDocument&, int index, const Rect& r) {
    record("drawPdfPage", std::vector<double>{static_cast<double>(index)} + rect(r));
}

// Values are the rectangle (0-3), font size (4), alignment (5), mode (6), measured width and
// height (7-8) and colour (9-12). The colour is an argument here and does not touch the state's
// fill.
Size RecordingContext::drawText(const std::string& text, const Rect& r, const Font& font, const Color& c,
                                TextAlignment alignment, LineBreakMode mode) {
    Size used = layoutText(text, font, r.size(), alignment, mode)->size;
    record("drawText",
           rect(r) + std::vector<double>{font.size(), static_cast<double>(alignment), static_cast<double>(mode),
                                         used.width, used.height} + color(c),
           text);
    return used;
}
// Gives the first nine values of the plain form, without a colour since each run has its own. The
// font size is that of the first run, or 0 when there are no runs.
Size RecordingContext::drawText(const AttributedText& text, const Rect& r, TextAlignment alignment, LineBreakMode mode) {
    Size used = layoutText(text, r.size(), alignment, mode)->size;
    record("drawText",
           rect(r) + std::vector<double>{text.runs.empty() ? 0 : text.runs.front().font.size(),
                                         static_cast<double>(alignment), static_cast<double>(mode), used.width,
                                         used.height},
           text.string());
    return used;
}

void RecordingContext::addLinkToURL(const Rect& r, const std::string& url) { record("addLinkToURL", rect(r), url); }
void RecordingContext::addLinkToDestination(const Rect& r, const std::string& name) {
    record("addLinkToDestination", rect(r), name);
}
// The name goes to the text field, so the values hold just x and y.
void RecordingContext::addDestination(const std::string& name, Point at) { record("addDestination", {at.x, at.y}, name); }

}  // namespace platform::gfx
