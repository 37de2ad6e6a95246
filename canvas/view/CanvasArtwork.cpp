/*
 * Supplies the canvas images by name, with vector drawings for names the bundle has no file for. A
 * table maps each name to the side of its square and a function that draws it, and canvasArtwork
 * passes a lookup in that table to the shared image loader. The analysis marks share one badge
 * routine and set their own colours, while the text layout glyphs are plain outlines.
 */
#include "canvas/view/CanvasArtwork.h"

#include <functional>
#include <map>

#include "objects/PathPainting.h"
#include "platform/graphics/Context.h"
#include "platform/ui/views/GlyphArtwork.h"

using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Context;

namespace canvas_artwork {

constexpr double kMarkSide = 50;
constexpr double kGlyphSide = 22;

// A round badge in the middle of the 50-point mark, the pressed form darker.
void badge(Context& ctx, const Color& fill, bool on) {
    // The pressed form scales each colour channel by 0.7, so a red of 0.95 becomes 0.665. The
    // alpha of the colour passed in is not used; 0.95 replaces it.
    const double k = on ? 0.7 : 1.0;
    ctx.setFillColor(Color{fill.r * k, fill.g * k, fill.b * k, 0.95});
    ctx.setStrokeColor(Color::white(1));
    ctx.setLineWidth(2);
    ctx.beginPath();
    // The circle runs from 13 to 37 on both axes, which centres it on 25, 25 in the 50-point mark.
    ctx.addEllipse(Rect{13, 13, 24, 24});
    ctx.fillStroke();
    // White is left as the stroke colour for the caller: warnET draws its hand without setting
    // one. The fill is still the badge's colour, so warnBuff has to set white itself.
    ctx.setStrokeColor(Color::white(1));
}

// Missing estimate: an amber badge with a stopwatch hand.
void warnET(Context& ctx, bool on) {
    badge(ctx, Color{0.95, 0.65, 0.1, 1}, on);
    ctx.setLineWidth(2);
    ctx.beginPath();
    addPolyline(ctx, {{25, 18}, {25, 26}, {30, 29}});
    ctx.stroke();
}

// Buffer needed: a red badge with two stacked bars (a buffer's blocks).
void warnBuff(Context& ctx, bool on) {
    badge(ctx, Color{0.85, 0.2, 0.2, 1}, on);
    ctx.setFillColor(Color::white(1));
    // The bars cover 20 to 23 and 27 to 30 in height, evenly placed about the badge's centre at
    // 25.
    ctx.fillRect(Rect{19, 20, 12, 3});
    ctx.fillRect(Rect{19, 27, 12, 3});
}

// Only adds a segment to the current path. The caller begins the path before and strokes it
// afterwards, together with the boxes.
void line(Context& c, double y, double from, double to) { addPolyline(c, {{from, y}, {to, y}}); }

// The table is built on the first call and kept, so the returned reference stays valid. Keys carry
// no file extension.
const std::map<std::string, platform::ui::GlyphDrawing>& drawings() {
    static const std::map<std::string, platform::ui::GlyphDrawing> table{
        {"tocWarnET", {kMarkSide, [](Context& c) { warnET(c, false); }}},
        {"tocWarnETOn", {kMarkSide, [](Context& c) { warnET(c, true); }}},
        {"tocWarnBuff", {kMarkSide, [](Context& c) { warnBuff(c, false); }}},
        {"tocWarnBuffOn", {kMarkSide, [](Context& c) { warnBuff(c, true); }}},
        // One object holding all the text.
        {"textModeOne", {kGlyphSide, [](Context& c) {
             // This glyph and those below set no colour or line width, so they take whatever the
             // context holds when they are drawn.
             c.beginPath();
             c.addRoundedRect(Rect{3, 3, 16, 16}, 3);
             line(c, 8, 6, 16);
             line(c, 11, 6, 16);
             line(c, 14, 6, 13);
             c.stroke();
         }}},
        // One object per line.
        {"textModeNames", {kGlyphSide, [](Context& c) {
             c.beginPath();
             for (double y : {3.0, 9.0, 15.0}) c.addRoundedRect(Rect{4, y, 14, 4}, 1.5);
             c.stroke();
         }}},
        // Name and description pairs.
        {"textModeNamesDesc", {kGlyphSide, [](Context& c) {
             c.beginPath();
             // The boxes span 3 to 10 and 12 to 19, and each holds a line at 7.5 or 16.5, slightly
             // below its middle.
             for (double y : {3.0, 12.0}) {
                 c.addRoundedRect(Rect{4, y, 14, 7}, 1.5);
                 line(c, y + 4.5, 7, 15);
             }
             c.stroke();
         }}},
        // Blocks separated by blank lines.
        {"textModeSeparated", {kGlyphSide, [](Context& c) {
             c.beginPath();
             c.addRoundedRect(Rect{4, 3, 14, 7}, 1.5);
             c.addRoundedRect(Rect{4, 13, 14, 7}, 1.5);
             // The divider lies midway in the gap between the boxes, which runs from 10 to 13, and
             // reaches 2 points past them on both sides.
             line(c, 11.5, 2, 20);
             c.stroke();
         }}},
    };
    return table;
}

}  // namespace canvas_artwork

std::optional<platform::Image> canvasArtwork(const std::string& name) {
    return platform::ui::bundleImageOrGlyph("canvas", name, [](const std::string& stem) {
        std::optional<platform::ui::GlyphDrawing> glyph;
        const auto& table = canvas_artwork::drawings();
        // A stem that is not in the table gives an empty optional, which tells the loader there is
        // no drawing for it.
        if (auto it = table.find(stem); it != table.end()) glyph = it->second;
        return glyph;
    });
}
