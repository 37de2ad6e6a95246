/*
 * Draws the small glyph that stands for an object type or a special icon code, either inside its
 * own view or straight into a caller's context. A code is first normalised to a special code or a
 * type section, which then selects one drawing helper; a section with no glyph of its own gets a
 * plain rectangle. The helpers set line width, cap and dash themselves but never a colour, so the
 * stroke colour must be set before drawIcon is called, as drawRect does. Graphics state is not
 * saved around a glyph, so the last line width stays in the context.
 */
#include "objects/kivIconView.h"

#include <climits>
#include <numbers>

#include "core/kivObject.h"
#include "objects/PathPainting.h"
#include "objects/kivRoundedRectPath.h"
#include "platform/graphics/Context.h"

namespace {

using platform::gfx::Context;
using platform::gfx::LineCap;

// The glyph area: the rectangle inset by 1.5 on every side.
struct Frame {
    double X, Y, W, H;
};

void roundedFrame(Context& ctx, const Frame& f) {
    ctx.beginPath();
    kivRoundedRectPath(ctx, f.X, f.Y, f.W, f.H, 3);
    ctx.stroke();
}

// Strokes with the width and cap in force. Callers close a shape by repeating its first point;
// square caps then fill the corner where the two ends meet.
void polyline(Context& ctx, std::initializer_list<platform::Point> points) {
    ctx.beginPath();
    addPolyline(ctx, points);
    ctx.stroke();
}

void dashedFrame(Context& ctx, const Frame& f) {
    ctx.setLineWidth(1);
    ctx.setLineDash(0, {3, 3});
    roundedFrame(ctx, f);
    ctx.setLineDash(0, {});
}

// The head's tip lies two thirds of the way down and its barbs start at one third. The frame comes
// last, so its 3-wide line covers the start of the shaft.
void drawArrowDown(Context& ctx, const Frame& f) {
    const auto [X, Y, W, H] = f;
    ctx.setLineWidth(2);
    ctx.beginPath();
    ctx.moveTo(X + W / 2, Y + 0.5);
    ctx.lineTo(X + W / 2, Y + 2 * H / 3 - 0.5);
    ctx.moveTo(X + W / 4, Y + H / 3);
    ctx.lineTo(X + W / 2, Y + 2 * H / 3);
    ctx.lineTo(X + 3 * W / 4, Y + H / 3);
    ctx.stroke();
    ctx.setLineWidth(3);
    roundedFrame(ctx, f);
}

void drawArrowRight(Context& ctx, const Frame& f) {
    const auto [X, Y, W, H] = f;
    ctx.setLineWidth(2);
    ctx.beginPath();
    ctx.moveTo(X + 0.6, Y + H / 2);
    ctx.lineTo(X + 2 * W / 3 - 0.5, Y + H / 2);
    ctx.moveTo(X + W / 3, Y + H / 4);
    ctx.lineTo(X + 2 * W / 3, Y + H / 2);
    ctx.lineTo(X + W / 3, Y + 3 * H / 4);
    ctx.stroke();
    ctx.setLineWidth(3);
    roundedFrame(ctx, f);
}

void drawGroup(Context& ctx, const Frame& f) {
    dashedFrame(ctx, f);
    ctx.setLineCap(LineCap::Square);  // stays set after this glyph
    ctx.setLineWidth(1.5);
    // The label box takes the upper half of the space left inside a margin of 3: a 17 by 17 frame
    // gives a box 11 wide and 5.5 high.
    ctx.strokeRect({f.X + 3, f.Y + 3, f.W - 6, (f.H - 6) / 2});
}

void drawHouse(Context& ctx, const Frame& f) {
    const auto [X, Y, W, H] = f;
    ctx.setLineCap(LineCap::Square);
    ctx.setLineWidth(3);
    polyline(ctx, {{X, Y + H}, {X + W, Y + H}, {X + W, Y + H / 2}, {X + W / 2, Y}, {X, Y + H / 2}, {X, Y + H}});
    ctx.setLineCap(LineCap::Butt);
}

void drawPentagon(Context& ctx, const Frame& f) {
    const auto [X, Y, W, H] = f;
    ctx.setLineCap(LineCap::Square);
    ctx.setLineWidth(3);
    polyline(ctx, {{X, Y}, {X + W / 2, Y}, {X + W, Y + H / 2}, {X + W / 2, Y + H}, {X, Y + H}, {X, Y}});
    ctx.setLineCap(LineCap::Butt);
}

void drawTimeBuffer(Context& ctx, const Frame& f) {
    const auto [X, Y, W, H] = f;
    ctx.setLineCap(LineCap::Square);
    ctx.setLineWidth(3);
    ctx.strokeRect({X, Y + 2, W, H - 4});
    ctx.beginPath();
    // The outer box runs from Y + 2 to Y + H - 2, so each bar stands 3 inside its side and stops 3
    // short of top and bottom.
    ctx.moveTo(X + 3, Y + 5);
    ctx.lineTo(X + 3, Y + H - 5);
    ctx.moveTo(X + W - 3, Y + 5);
    ctx.lineTo(X + W - 3, Y + H - 5);
    ctx.stroke();
    ctx.setLineCap(LineCap::Butt);
}

void drawProxy(Context& ctx, const Frame& f) {
    const auto [X, Y, W, H] = f;
    ctx.setLineWidth(3);
    ctx.setLineCap(LineCap::Square);
    ctx.beginPath();
    ctx.moveTo(X, Y + H);
    // The arc runs from the left point over the top and right to the bottom, three quarters of a
    // circle. The lines through the bottom-left corner replace the last quarter. The radius comes
    // from the width alone, so the shape relies on a square frame.
    ctx.addArc(X + W / 2, Y + H / 2, W / 2, std::numbers::pi, std::numbers::pi / 2, 0);
    ctx.lineTo(X, Y + H);
    ctx.stroke();
    ctx.setLineWidth(1.5);
    ctx.beginPath();
    // An arrow pointing into the squared corner: two barbs meeting 4 inside it, then the shaft
    // towards the upper right.
    ctx.moveTo(X + W / 2, Y + H - 4);
    ctx.lineTo(X + 4, Y + H - 4);
    ctx.lineTo(X + 4, Y + H / 2);
    ctx.moveTo(X + 4, Y + H - 4);
    ctx.lineTo(X + 2 * W / 3, Y + H / 3);
    ctx.stroke();
    ctx.setLineCap(LineCap::Butt);
}

void drawOctagon(Context& ctx, const Frame& f, double givenWidth) {
    const auto [X, Y, W, H] = f;
    // Uses the full width, not the inset one: a 20-wide icon has W = 17 but c = 5.
    const double c = static_cast<float>(givenWidth / 4);  // follows the width only
    ctx.setLineCap(LineCap::Square);
    ctx.setLineWidth(3);
    // The outline starts and ends 1 past the top-left cut, so its ends meet on a straight edge and
    // that corner gets a proper line join.
    polyline(ctx, {{X + c + 1, Y}, {X + W - c, Y}, {X + W, Y + c}, {X + W, Y + H - c}, {X + W - c, Y + H},
                   {X + c, Y + H}, {X, Y + H - c}, {X, Y + c}, {X + c, Y}, {X + c + 1, Y}});
    ctx.setLineCap(LineCap::Butt);
}

// A line from 1 above the centre up to the top, then 315 degrees clockwise, leaving a gap at the
// upper left. Size follows the height only: height 20 gives radius 8.
void drawContext(Context& ctx, const platform::Rect& rect) {
    const double X2 = rect.x + 2, Y2 = rect.y + 2, H2 = rect.height - 4;
    const double r = H2 / 2;
    ctx.setLineWidth(2);
    ctx.beginPath();
    ctx.moveTo(X2 + r, Y2 + r - 1);
    ctx.addArc(X2 + r, Y2 + r, r, 3 * std::numbers::pi / 2, 5 * std::numbers::pi / 4, 0);
    ctx.stroke();
}

}  // namespace

kivIconView::kivIconView(const platform::Rect& frame) : View(frame) {
    setBackgroundColor(platform::gfx::Color::clear());
    setContentMode(platform::ui::ContentMode::Redraw);
}

int64_t kivIconView::normalizedIconCode(int64_t code) {
    switch (code) {
        case iconDiagram: case iconTimeBuffer: case iconGroup: case iconProxy: case iconDrillDown:
        case iconGanttMark: case iconContext:
            return code;
        default:
            break;
    }
    if (code < 0) return 0;  // negative codes: the plain rectangle
    // Clamping before the cast keeps a huge code from wrapping: 5000000000 becomes INT32_MAX
    // instead of some unrelated type number.
    return kivObject::kivTypeSection(static_cast<int32_t>(std::min<int64_t>(code, INT32_MAX)));
}

void kivIconView::drawIcon(int64_t code, Context& ctx, const platform::Rect& rect) {
    // A 3-wide stroke reaches 1.5 to each side of its path, so with this inset the outer edge of a
    // frame lands exactly on rect.
    const Frame f{rect.x + 1.5, rect.y + 1.5, rect.width - 3, rect.height - 3};
    switch (normalizedIconCode(code)) {
        case iconDiagram: drawArrowDown(ctx, f); break;
        case iconProcess:
            ctx.setLineWidth(3);
            roundedFrame(ctx, f);
            break;
        case iconLogic: drawHouse(ctx, f); break;
        case iconTimeBuffer: drawTimeBuffer(ctx, f); break;
        case iconGroup: drawGroup(ctx, f); break;
        case iconTrigger: drawPentagon(ctx, f); break;
        case iconProxy: drawProxy(ctx, f); break;
        case iconSupport: drawOctagon(ctx, f, rect.width); break;
        case iconDrillDown: drawArrowRight(ctx, f); break;
        case iconGanttMark: dashedFrame(ctx, f); break;
        case iconContext: drawContext(ctx, rect); break;
        default:
            ctx.setLineWidth(3);
            ctx.strokeRect({f.X, f.Y, f.W, f.H});
            break;
    }
}

// Keeps the code as given; it is normalised on each draw.
void kivIconView::setIconCode(int64_t code) {
    iconCode_ = code;
    setNeedsDisplay();
}

// Draws the whole glyph from bounds() whatever part is asked for. Without an icon colour only the
// stroke is set, which is enough because the glyphs are stroked, not filled.
void kivIconView::drawRect(Context& ctx, const platform::Rect&) {
    if (iconColor_) {
        ctx.setStrokeColor(*iconColor_);
        ctx.setFillColor(*iconColor_);
    } else {
        ctx.setStrokeColor(platform::gfx::Color::black());
    }
    drawIcon(iconCode_, ctx, bounds());
}
