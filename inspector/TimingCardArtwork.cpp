/*
 * Draws the timing card's small icons as line art and finds them by name. A request enters through
 * timingCardArtwork, which hands the platform lookup the group name and glyphFor as the source of
 * drawn glyphs. glyphFor answers with a box size and a draw function, or with nothing for a name
 * it does not know.
 */
#include "inspector/TimingCardArtwork.h"

#include <functional>
#include <map>

#include "objects/PathPainting.h"
#include "platform/graphics/Context.h"
#include "platform/ui/views/GlyphArtwork.h"

using platform::Rect;
using platform::gfx::Context;

namespace timing_card_artwork {

constexpr double kQuarterTurn = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;

// A clock, a calendar leaf, or both side by side, in a 24-point box.
void dateModeGlyph(Context& c, bool time, bool date, bool turned) {
    c.save();
    if (turned) {
        // The rotation turns about the origin, so the box's centre is moved there first and back
        // afterwards; otherwise the glyph would swing out of its box.
        c.translate(12, 12);
        c.rotate(kQuarterTurn);
        c.translate(-12, -12);
    }
    c.beginPath();
    // With both shapes, each moves 5 points from the middle: the leaf spans x 1 to 13 and the
    // clock 11 to 23, which still fits the 24 points.
    const double shift = time && date ? 5 : 0;
    if (date) {
        c.addRect(Rect{6 - shift, 6, 12, 12});
        addPolyline(c, {{6 - shift, 10}, {18 - shift, 10}});
    }
    if (time) {
        c.addEllipse(Rect{6 + shift, 6, 12, 12});
        addPolyline(c, {{12 + shift, 8.5}, {12 + shift, 12}, {14.5 + shift, 13.5}});
    }
    c.stroke();
    c.restore();
}

void lockGlyph(Context& c) {
    c.beginPath();
    c.addRect(Rect{1.5, 5.5, 9, 6});
    addPolyline(c, {{3.5, 5.5}, {3.5, 3.5}});
    // Radius 2.5 round (6, 3.5) puts the arc's ends at x 3.5 and 8.5, exactly where the two
    // straight legs end.
    c.addArc(6, 3.5, 2.5, kPi, 2 * kPi, 0);
    addPolyline(c, {{8.5, 3.5}, {8.5, 5.5}});
    c.stroke();
}

std::optional<platform::ui::GlyphDrawing> glyphFor(const std::string& stem) {
    using Draw = std::function<void(Context&)>;
    // Built once, on the first call. Each number is the side of the box its function draws in, so
    // the two must change together.
    static const std::map<std::string, std::pair<double, Draw>> table{
        {"smallLock", {12, lockGlyph}},
        {"dateModeTime", {24, [](Context& c) { dateModeGlyph(c, true, false, true); }}},
        {"dateModeDate", {24, [](Context& c) { dateModeGlyph(c, false, true, true); }}},
        {"dateModeDateTime", {24, [](Context& c) { dateModeGlyph(c, true, true, true); }}},
        {"dateModeTimeRot", {24, [](Context& c) { dateModeGlyph(c, true, false, false); }}},
        {"dateModeDateRot", {24, [](Context& c) { dateModeGlyph(c, false, true, false); }}},
        {"dateModeDateTimeRot", {24, [](Context& c) { dateModeGlyph(c, true, true, false); }}},
    };
    auto it = table.find(stem);
    if (it == table.end()) return std::nullopt;
    return platform::ui::GlyphDrawing{it->second.first, it->second.second};
}

}  // namespace timing_card_artwork

std::optional<platform::Image> timingCardArtwork(const std::string& name) {
    return platform::ui::bundleImageOrGlyph("timing", name, timing_card_artwork::glyphFor);
}
