// Drawing of a time buffer: its shape with the two end bars, its miniature, icon, content
// (remaining time, use level, date) and consumption bar.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "objects/ColorIdentifiers.h"
#include "objects/PathPainting.h"
#include "objects/kivIconView.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Text.h"
#include "scheduling/kivTimeBuffer.h"

using platform::Rect;
using platform::Size;
using platform::gfx::Context;
using platform::gfx::Font;
using platform::gfx::LineBreakMode;
using platform::gfx::LineCap;
using platform::gfx::TextAlignment;

namespace {

constexpr const char* kDateKey = "Date";
// End bars at full size; drawPreview scales its own width of 20 instead.
constexpr double kBarWidth = 10;
constexpr double kMarkerOuter = 6, kMarkerInner = 3;

// Rounds half away from zero, as the layout's coordinates are.
double rounded(double v) { return std::round(v); }

// Strokes both diagonals with the colour and line width already set on the context, so callers
// choose these first. It starts a new path, and whatever path was being built is dropped.
void addCross(Context& ctx, const Rect& r) {
    ctx.beginPath();
    ctx.moveTo(r.x, r.y);
    ctx.lineTo(r.x + r.width, r.y + r.height);
    ctx.moveTo(r.x + r.width, r.y);
    ctx.lineTo(r.x, r.y + r.height);
    ctx.stroke();
}

}  // namespace

void kivTimeBuffer::draw(Context& ctx, const Rect& r) {
    const int32_t state = timingState();
    const int32_t strokeID = stateStrokeColorID(state);
    ctx.save();
    ctx.setLineCap(LineCap::Square);
    setStrokeColor(strokeID, ctx);
    platform::gfx::Path outline;
    outline.addRect(r);
    drawOutline(ctx, outline, state, LineCap::Square);
    setFillColor(strokeID, ctx);
    // The bars sit 2 inside the outline on every side: in a box 200 wide at x 0 they cover 2 to 12
    // and 188 to 198.
    ctx.fillRect(Rect{r.x + 2, r.y + 2, kBarWidth, r.height - 4});
    ctx.fillRect(Rect{r.x + r.width - 2 - kBarWidth, r.y + 2, kBarWidth, r.height - 4});
    if (state == TimingStateFailed) {
        ctx.setLineWidth(1);
        addCross(ctx, r);
    }
    // Replaces the state colour the bars were filled with, before the bonus and the content are
    // drawn.
    setFillColor(ctBaseText, ctx);
    drawCompleteBonus(ctx, r);
    // Starting 16 in keeps the content 4 clear of the left bar, which ends at 12. The right side
    // gives up the same 16 and gH_ as well.
    drawContent(ctx, Rect{r.x + 16, r.y + 4.199999999999999, r.width - 32 - gH_, r.height - 12 - gH_});
    ctx.restore();
}

void kivTimeBuffer::drawPreview(Context& ctx, const platform::Point& at, double k, const platform::Point& s) {
    // Maps diagram coordinates to the preview: subtract the shift, scale, then add the target
    // point. Origin and size are rounded separately, so the right edge can differ from the rounded
    // scaled edge: x 10 and width 90 at scale 0.25 give 3 and 23, ending at 26 rather than 25.
    const Rect r{rounded(at.x + (rect_.x - s.x) * k), rounded(at.y + (rect_.y - s.y) * k), rounded(rect_.width * k),
                 rounded(rect_.height * k)};
    const int32_t state = timingState();
    ctx.save();
    platform::gfx::Path outline;
    outline.addRect(r);
    drawPreviewOutline(ctx, outline, state, LineCap::Square);
    // Shrinks with the scale and vanishes at very small ones: 0.4 gives 8, while 0.02 gives 0.4,
    // rounded to 0.
    const double bar = rounded(20 * k);
    // The bars take the stroke colour in force once drawPreviewOutline has run, so this has to
    // stay after that call.
    ctx.setFillColor(ctx.strokeColor());
    ctx.fillRect(Rect{r.x, r.y, bar, r.height});
    ctx.fillRect(Rect{r.x + r.width - bar, r.y, bar, r.height});
    if (state == TimingStateFailed) {
        ctx.setLineWidth(0.5);
        addCross(ctx, r);
    }
    const float level = useLevel();
    if (level < 0.5f) {
        // A dot between the bars warns that the buffer is running out.
        const double innerWidth = r.width - 2 * bar;
        // The inner width is negative when the bars overlap, and the test below then skips the
        // dot. With a 60 x 30 box and bars of 8, the side is 15, the inset 3 and the dot 9 across.
        const double side = std::min(innerWidth, std::min(r.height, 15.0));
        if (side > 0) {
            const Rect square{r.x + bar + (innerWidth - side) / 2, r.y + (r.height - side) / 2, side, side};
            const double inset = side / 5;
            setFillColor(useLevelColorID(level), ctx);
            ctx.fillEllipse(Rect{square.x + inset, square.y + inset, side - 2 * inset, side - 2 * inset});
        }
    }
    ctx.restore();
}

void kivTimeBuffer::drawIcon(Context& ctx, const Rect& r) {
    if (haveDrillDown()) {
        kivObject::drawIcon(ctx, r);
        return;
    }
    kivIconView::drawIcon(ObjectTypeTimeBuffer, ctx, r);
}

// Stacks remaining time, use level and date from the top down. The cursor is the next line's top
// and left the height still free; a line that doesn't fit is skipped.
void kivTimeBuffer::drawContent(Context& ctx, const Rect& r) {
    const double x = r.x, y = r.y, w = r.width, h = r.height;
    ctx.save();
    drawTiming(ctx, Rect{x, y + h - 24, w, 24});
    const float level = useLevel();
    setFillColor(useLevelColorID(level), ctx);

    // The remaining time, as large as the room allows.
    const std::string rest = bufferRestString();
    // Ends 10 above the bottom, about where the marker of the consumption bar begins.
    const Rect restArea{x + 2, y, w - 4, h - 10};
    // At least 1, so an empty text doesn't divide by zero.
    const double chars = std::max<double>(1, static_cast<double>(rest.size()));
    // The smaller of a height limit and a width limit, less a tenth. For h 88, w 168 and 5
    // characters: min(54.6, 65.6) * 0.9 = 49.14. It is zero or negative when h is at most 10 or w
    // at most 4, and the text is then left out.
    const double size = 0.9 * std::min(0.7 * (h - 10), 2 * (w - 4) / chars);
    double cursor = restArea.y, left = restArea.height;
    if (size > 0) {
        const Font font = Font::boldSystemFont(size);
        const Size used = platform::gfx::measureText(rest, font, Size{restArea.width, 0});
        drawCentredText(ctx, rest, Rect{restArea.x, cursor, restArea.width, std::min(used.height, left)}, font);
        cursor += used.height;
        left -= used.height;
    }
    if (left >= 17) {
        const Font font = Font::boldSystemFont(15);
        const std::string text = useLevelText(level);
        const Size used = platform::gfx::measureText(text, font, Size{restArea.width, 0});
        drawCentredText(ctx, text, Rect{restArea.x, cursor, restArea.width, used.height}, font);
        cursor += used.height + 2;
        left -= used.height + 2;
    }
    setFillColor(ctBaseText, ctx);
    if (left >= 14 && objectDate()) {
        const Font labelFont = Font::boldSystemFont(13);
        const std::string label = platform::localized(kDateKey);
        const Size labelSize = platform::gfx::measureText(label, labelFont);
        // A box too narrow for the whole line shows where it is cut.
        const double room = std::max(0.0, restArea.width);
        ctx.drawText(label, Rect{restArea.x, cursor, std::min(labelSize.width + 1, room), labelSize.height}, labelFont,
                     ctx.fillColor(), TextAlignment::Left, LineBreakMode::TruncateTail);
        // The date follows the label with a gap of 3, and is dropped when it would start at or
        // past the right edge.
        const double dx = restArea.x + labelSize.width + 3;
        if (auto text = dateString(objectDate(), false); text && dx < restArea.x + room) {
            ctx.drawText(*text, Rect{dx, cursor, restArea.x + room - dx, labelSize.height}, Font::systemFont(13),
                         ctx.fillColor(), TextAlignment::Left, LineBreakMode::TruncateTail);
        }
    }
    ctx.restore();
}

void kivTimeBuffer::drawTiming(Context& ctx, const Rect& r) {
    const double x0 = r.x + 3, w0 = r.width - 6;
    // A quarter of the scale in whole units. For a width of 168, w0 is 162 and q is 41: alert and
    // warning are 40 wide with a gap of 1 after each, and the plain part takes the remaining 80,
    // absorbing the rounding.
    const double q = rounded(w0 * 0.25);
    const double b = rounded(r.y + r.height - 6);
    const double right = x0 + w0;
    ctx.save();
    setFillColor(ctBaseText, ctx);
    ctx.fillRect(Rect{x0 + 2 * q, b, right - (x0 + 2 * q), 6});
    setFillColor(ctBufferAlert, ctx);
    ctx.fillRect(Rect{x0, b, q - 1, 6});
    setFillColor(ctBufferWarning, ctx);
    ctx.fillRect(Rect{x0 + q, b, q - 1, 6});
    // An overdrawn buffer keeps its marker at the left end, and a level above 1 stays at the right
    // end.
    const double m = x0 + w0 * std::clamp(static_cast<double>(useLevel()), 0.0, 1.0);
    const double bottom = r.y + r.height;
    setFillColor(ctObjectFill, ctx);
    // The larger triangle goes first, as a backing in the object's fill colour; drawn second, it
    // would cover the lower part of the smaller one, which sits 3 higher.
    fillPolygon(ctx, {{m - kMarkerOuter, b - 1}, {m, bottom - 1}, {m + kMarkerOuter, b - 1}});
    setFillColor(ctBaseText, ctx);
    fillPolygon(ctx, {{m - kMarkerInner, b - 4}, {m, bottom - 4}, {m + kMarkerInner, b - 4}});
    ctx.restore();
}
