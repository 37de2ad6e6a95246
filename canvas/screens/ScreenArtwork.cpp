/*
 * Supplies screen images by name, with line drawings as the fallback. Four functions each build a
 * table from name to drawing function, and glyphs() joins them once into a single table.
 * screenArtwork passes the image helper a lookup into that table, so a drawing is found by its key
 * alone. To add a glyph, put an entry in one of the four tables, under a key that none of them
 * uses yet.
 */
#include "canvas/screens/ScreenArtwork.h"

#include <cmath>
#include <functional>
#include <map>

#include "objects/PathPainting.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Text.h"
#include "platform/ui/views/GlyphArtwork.h"

using platform::Rect;
using platform::gfx::Context;

namespace {

// The coordinates below count in this box, with the centre at 11,11 and y growing downwards; the
// value travels with the drawing to the image helper.
constexpr double kSide = 22;

// Only the face is dashed. The dash is cleared before the hands, so they stay solid, as does the
// stroke that clockOff adds afterwards.
void clock(Context& ctx, bool dashed) {
    if (dashed) ctx.setLineDash(0, {3, 2});
    ctx.strokeEllipse(Rect{3, 3, 16, 16});
    ctx.setLineDash(0, {});
    ctx.beginPath();
    addPolyline(ctx, {{11, 6}, {11, 11}, {15, 13}});
    ctx.stroke();
}

// A clock struck through: that kind of bars is switched off.
void clockOff(Context& ctx, bool dashed) {
    clock(ctx, dashed);
    ctx.beginPath();
    addPolyline(ctx, {{3, 19}, {19, 3}});
    ctx.stroke();
}

using Glyph = std::function<void(Context&)>;
using GlyphTable = std::map<std::string, Glyph>;

// The diagram screen's toolbar: roll-up, root, list, options, the timing switches, list
// order, Gantt chart, flow and queue.
GlyphTable toolbarGlyphs() {
    return {
        // Up one level: an arrow that comes along the floor and turns up, as a file manager's
        // "parent folder" does (a box with an arrow out of it read as "Share").
        {"dveRollUp", [](Context& c) {
             // Shaft and arrowhead are separate polylines in one path, so a single stroke draws
             // both; the head's middle point repeats the shaft's end at 8,4.
             c.beginPath();
             addPolyline(c, {{19, 18}, {8, 18}, {8, 4}});
             addPolyline(c, {{3, 9}, {8, 4}, {13, 9}});
             c.stroke();
         }},
        {"dveRoot", [](Context& c) {
             c.beginPath();
             addPolyline(c, {{3, 11}, {11, 3}, {19, 11}});
             addPolyline(c, {{5, 9}, {5, 19}, {17, 19}, {17, 9}});
             c.stroke();
         }},
        {"dveList", [](Context& c) {
             c.beginPath();
             // Each row's 2 x 2 bullet is centred on its line: for y 6 it covers 5 to 7.
             for (double y : {6.0, 11.0, 16.0}) {
                 c.addRect(Rect{3, y - 1, 2, 2});
                 addPolyline(c, {{8, y}, {19, y}});
             }
             c.stroke();
         }},
        {"dveOptions7", [](Context& c) {
             c.beginPath();
             // Each pair gives a slider's height and its knob's centre: 14 puts the 4 wide knob at
             // x 12 to 16. The different centres make the rows read as settings.
             for (auto [y, knob] : {std::pair{6.0, 14.0}, std::pair{11.0, 7.0}, std::pair{16.0, 12.0}}) {
                 addPolyline(c, {{3, y}, {19, y}});
                 c.addEllipse(Rect{knob - 2, y - 2, 4, 4});
             }
             c.stroke();
         }},
        {"realTiming", [](Context& c) { clock(c, false); }},
        {"planTiming", [](Context& c) { clock(c, true); }},
        {"realTimingOff", [](Context& c) { clockOff(c, false); }},
        {"planTimingOff", [](Context& c) { clockOff(c, true); }},
        {"dveListOrder", [](Context& c) {
             c.beginPath();
             // The first two polylines are the digits 1 and 2, the latter drawn with straight
             // strokes like a Z, each beside its own line.
             addPolyline(c, {{4, 4}, {5.5, 3}, {5.5, 8}});
             addPolyline(c, {{3.5, 11}, {6.5, 11}, {3.5, 15}, {6.5, 15}});
             for (double y : {5.5, 13.0}) addPolyline(c, {{10, y}, {19, y}});
             addPolyline(c, {{4, 18}, {19, 18}});
             c.stroke();
         }},
        {"dveGantt", [](Context& c) {
             c.beginPath();
             // Each bar starts further right but before the previous one ends (3 to 12, 8 to 17,
             // 12 to 19), except that the last starts just where the first ended.
             c.addRect(Rect{3, 4, 9, 3});
             c.addRect(Rect{8, 10, 9, 3});
             c.addRect(Rect{12, 16, 7, 3});
             c.stroke();
         }},
        {"dveFlow", [](Context& c) {
             c.beginPath();
             c.addRoundedRect(Rect{2, 7, 7, 8}, 1.5);
             c.addRoundedRect(Rect{13, 7, 7, 8}, 1.5);
             // The connector fills the gap between the boxes, from the first one's right edge at 2
             // + 7 = 9 to the second one's left edge at 13.
             addPolyline(c, {{9, 11}, {13, 11}});
             addPolyline(c, {{11, 9}, {13, 11}, {11, 13}});
             c.stroke();
         }},
        {"dveQueue", [](Context& c) {
             c.beginPath();
             // A step of 5.5 with boxes 4 high leaves gaps of 1.5, and the last box ends at y 19.
             for (double y : {4.0, 9.5, 15.0}) c.addRoundedRect(Rect{4, y, 14, 4}, 1.5);
             c.stroke();
         }},
    };
}

// The edit-mode segments: object, link, delete, edit, view.
GlyphTable editModeGlyphs() {
    return {
        {"dveObject", [](Context& c) {
             c.beginPath();
             c.addRoundedRect(Rect{3, 5, 16, 12}, 3);
             c.stroke();
         }},
        {"dveLink", [](Context& c) {
             c.beginPath();
             c.addRect(Rect{2, 3, 7, 6});
             c.addRect(Rect{13, 13, 7, 6});
             // The elbow leaves the middle of the first box's bottom edge (2 + 3.5, 3 + 6) and
             // meets the second box's left edge at half height, 13 + 3 = 16.
             addPolyline(c, {{5.5, 9}, {5.5, 16}, {13, 16}});
             addPolyline(c, {{10, 13}, {13, 16}, {10, 19}});
             c.stroke();
         }},
        {"dveDelete", [](Context& c) {
             c.beginPath();
             addPolyline(c, {{5, 5}, {17, 17}});
             addPolyline(c, {{17, 5}, {5, 17}});
             c.stroke();
         }},
        {"dveEdit", [](Context& c) {
             c.beginPath();
             // The closing flag joins the last point to the first, which completes the pencil's
             // outline; the short line after it marks off the end.
             addPolyline(c, {{4, 18}, {5, 14}, {15, 4}, {18, 7}, {8, 17}}, true);
             addPolyline(c, {{13, 6}, {16, 9}});
             c.stroke();
         }},
        {"dveView", [](Context& c) {
             c.beginPath();
             c.moveTo(2, 11);
             // A quadratic curve gets only halfway to its control point: with ends at y 11 and
             // control points at 2 and 20, the lids reach 6.5 and 15.5. The pupil, from 8 to 14,
             // fits between them.
             c.quadCurveTo(11, 2, 20, 11);
             c.quadCurveTo(11, 20, 2, 11);
             c.closePath();
             c.addEllipse(Rect{8, 8, 6, 6});
             c.stroke();
         }},
    };
}

// The task queues: a list to do, a play mark, an hourglass, a moon; moves and reorders.
GlyphTable queueGlyphs() {
    return {
        {"queToDo", [](Context& c) {
             c.beginPath();
             for (double y : {6.0, 11.0, 16.0}) {
                 // Each tick dips 2 below its row and rises 2 above it, so rows 5 apart stay
                 // separate.
                 addPolyline(c, {{3, y}, {5, y + 2}, {8, y - 2}});
                 addPolyline(c, {{11, y}, {19, y}});
             }
             c.stroke();
         }},
        {"queActive", [](Context& c) {
             c.strokeEllipse(Rect{3, 3, 16, 16});
             c.beginPath();
             addPolyline(c, {{9, 7}, {15, 11}, {9, 15}});
             // The polyline leaves the triangle open; closing the path adds its left side.
             c.closePath();
             c.stroke();
         }},
        {"queWaiting", [](Context& c) {
             c.beginPath();
             addPolyline(c, {{5, 3}, {17, 3}});
             addPolyline(c, {{5, 19}, {17, 19}});
             // The diagonals cross at the centre 11,11 and form the two bulbs between the bars.
             addPolyline(c, {{6, 3}, {16, 19}});
             addPolyline(c, {{16, 3}, {6, 19}});
             c.stroke();
         }},
        {"queDeffered", [](Context& c) {
             c.beginPath();
             // Both arcs, with angles in radians, pass through the left side, the second running
             // back the other way. The outer one reaches x 11 - 8 = 3 and the inner one 15 - 6.5 =
             // 8.5, which gives a crescent 5.5 thick at its middle.
             c.addArc(11, 11, 8, 0.7, 5.6, 0);
             c.addArc(15, 11, 6.5, 4.4, 1.9, 1);
             c.stroke();
         }},
        {"quePrev", [](Context& c) {
             c.beginPath();
             addPolyline(c, {{19, 11}, {4, 11}});
             addPolyline(c, {{9, 6}, {4, 11}, {9, 16}});
             c.stroke();
         }},
        {"queNext", [](Context& c) {
             c.beginPath();
             // The mirror image of quePrev about x 11: every x becomes 22 - x.
             addPolyline(c, {{3, 11}, {18, 11}});
             addPolyline(c, {{13, 6}, {18, 11}, {13, 16}});
             c.stroke();
         }},
    };
}

// The lists' and panels' buttons: down, to the bottom or top, roll up, full window, zoom in
// and out, the pad's hide buttons.
GlyphTable panelGlyphs() {
    return {
        {"navDown", [](Context& c) {
             c.beginPath();
             addPolyline(c, {{5, 8}, {11, 14}, {17, 8}});
             c.stroke();
         }},
        {"navBottom", [](Context& c) {
             c.beginPath();
             // The chevron sits 2 higher than in navDown, which leaves room for the floor line at
             // y 17.
             addPolyline(c, {{5, 6}, {11, 12}, {17, 6}});
             addPolyline(c, {{5, 17}, {17, 17}});
             c.stroke();
         }},
        {"navTop", [](Context& c) {
             c.beginPath();
             // navBottom mirrored about y 11: 6 becomes 16, 12 becomes 10 and the line moves from
             // 17 to 5. navRollup mirrors navDown in the same way.
             addPolyline(c, {{5, 16}, {11, 10}, {17, 16}});
             addPolyline(c, {{5, 5}, {17, 5}});
             c.stroke();
         }},
        {"navRollup", [](Context& c) {
             c.beginPath();
             addPolyline(c, {{5, 14}, {11, 8}, {17, 14}});
             c.stroke();
         }},
        {"fullWindowTemplate", [](Context& c) {
             c.beginPath();
             c.addRect(Rect{4, 4, 14, 14});
             addPolyline(c, {{10, 12}, {16, 6}});
             // The arrowhead's corner is the shaft's end at 16,6, which keeps the arrow 2 inside
             // the window's edge.
             addPolyline(c, {{12, 6}, {16, 6}, {16, 10}});
             c.stroke();
         }},
        {"dvePlus", [](Context& c) {
             c.beginPath();
             c.addEllipse(Rect{3, 3, 16, 16});
             // The bars are 8 long and centred in the circle; dveMinus uses the same circle and
             // horizontal bar, so the two match as a pair.
             addPolyline(c, {{11, 7}, {11, 15}});
             addPolyline(c, {{7, 11}, {15, 11}});
             c.stroke();
         }},
        {"dveMinus", [](Context& c) {
             c.beginPath();
             c.addEllipse(Rect{3, 3, 16, 16});
             addPolyline(c, {{7, 11}, {15, 11}});
             c.stroke();
         }},
        {"slidePad7", [](Context& c) {
             c.beginPath();
             addPolyline(c, {{14, 5}, {8, 11}, {14, 17}});
             c.stroke();
         }},
        {"slidePadV7", [](Context& c) {
             c.beginPath();
             addPolyline(c, {{5, 8}, {11, 14}, {17, 8}});
             c.stroke();
         }},
    };
}

// Each glyph in a 22 x 22 box, stroked 1.5 wide in black.
const GlyphTable& glyphs() {
    // Built on the first call and kept for the rest of the program, so the returned reference and
    // later lookups stay valid.
    static const GlyphTable table = [] {
        GlyphTable all;
        // The loop variable is a copy because merge takes entries out of its source, and an
        // initializer list's elements are const. merge leaves a key that is already present alone,
        // so for a duplicate name the earlier table would win.
        for (GlyphTable part : {toolbarGlyphs(), editModeGlyphs(), queueGlyphs(), panelGlyphs()}) all.merge(part);
        return all;
    }();
    return table;
}

}  // namespace

std::optional<platform::Image> screenArtwork(const std::string& name) {
    return platform::ui::bundleImageOrGlyph("screen", name, [](const std::string& stem) {
        std::optional<platform::ui::GlyphDrawing> glyph;
        // A name missing from the table leaves the optional empty, which tells the helper that
        // there is no drawing.
        if (auto it = glyphs().find(stem); it != glyphs().end()) glyph = platform::ui::GlyphDrawing{kSide, it->second};
        return glyph;
    });
}
