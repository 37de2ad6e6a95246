/*
 * Draws a line glyph as stroked paths scaled to the view's bounds. drawRect() sets the stroke
 * colour, then drawIcon() insets the rectangle and picks the shape by code. drawIcon() is static
 * and leaves the colour to its caller, so it can also stroke into another context.
 */
#include "widget/kivtIconView.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/Context.h"

namespace {

// Keeps the 2-wide strokes, which reach 1 to either side of the path, inside the rectangle: a
// 20-point glyph is drawn 17 by 17.
constexpr double kInset = 1.5;
constexpr double kFrameCorner = 3;

void drawGoToObject(platform::gfx::Context& ctx, double x, double y, double w, double h) {
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.moveTo(x + 0.6, y + h / 2);
    // The shaft stops half a point short of the arrow's tip, so its end doesn't poke through: at w
    // = 17 the tip is about 11.33 in and the shaft ends at 10.83.
    ctx.lineTo(x + 4 * w / 6 - 0.5, y + h / 2);
    ctx.moveTo(x + w / 3, y + h / 4);
    ctx.lineTo(x + 4 * w / 6, y + h / 2);
    ctx.lineTo(x + w / 3, y + 3 * h / 4);
    ctx.stroke();

    constexpr double pi = std::numbers::pi;
    const double r = kFrameCorner;
    ctx.setLineWidth(2);
    ctx.beginPath();
    ctx.moveTo(x + r, y);
    ctx.addArc(x + w - r, y + r, r, -pi / 2, 0, 0);
    ctx.addArc(x + w - r, y + h - r, r, 0, pi / 2, 0);
    ctx.addArc(x + r, y + h - r, r, pi / 2, pi, 0);
    // Ends at (x + r, y), where the path began, so the frame meets without being closed
    // explicitly.
    ctx.addArc(x + r, y + r, r, pi, 3 * pi / 2, 0);
    ctx.stroke();
}

void drawFolder(platform::gfx::Context& ctx, double x, double y, double w, double h) {
    constexpr double pi = std::numbers::pi;
    // The tab's depth, in single precision as the glyph was designed.
    const double t = std::ceil(static_cast<float>(h) / 6.0f);
    ctx.setLineWidth(2);
    ctx.beginPath();
    ctx.moveTo(x, y + h);
    ctx.addArc(x + t, y + t, t, pi, 3 * pi / 2, 0);
    ctx.lineTo(x + w / 2 - t / 2, y);
    ctx.lineTo(x + w / 2 + t / 2, y + t);
    ctx.lineTo(x + w, y + t);
    ctx.lineTo(x + w, y + h);
    ctx.lineTo(x, y + h);
    ctx.stroke();
}

}  // namespace

kivtIconView::kivtIconView(const platform::Rect& frame) : View(frame) {
    setBackgroundColor(platform::gfx::Color::clear());
    // Paths are stroked anew when the bounds change, not stretched from an earlier drawing.
    setContentMode(platform::ui::ContentMode::Redraw);
}

void kivtIconView::setIconCode(std::int64_t code) {
    iconCode_ = code;
    setNeedsDisplay();
}

void kivtIconView::drawRect(platform::gfx::Context& ctx, const platform::Rect&) {
    ctx.setStrokeColor(iconColor_.value_or(platform::gfx::Color::rgba(0, 0, 0, 1)));
    drawIcon(iconCode_, ctx, bounds());
}

void kivtIconView::drawIcon(std::int64_t code, platform::gfx::Context& ctx, const platform::Rect& rect) {
    const double x = rect.x + kInset, y = rect.y + kInset;
    const double w = rect.width - 2 * kInset, h = rect.height - 2 * kInset;
    switch (code) {
        case kGoToObjectIcon: drawGoToObject(ctx, x, y, w, h); break;
        case kFolderIcon: drawFolder(ctx, x, y, w, h); break;
        default:
            ctx.setLineWidth(2);
            ctx.beginPath();
            ctx.addRect({x, y, w, h});
            ctx.stroke();
            break;
    }
}
