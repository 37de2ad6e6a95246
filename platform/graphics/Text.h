#pragma once
// Text layout through Pango. Every layout comes from one per-thread Pango context with fixed
// font options (metrics hinting off, no hinting, grey antialiasing, no glyph-position
// rounding, 72 dpi so a point is a unit), so text measures the same on screen, image and PDF.
// Shaped layouts are cached per thread, keyed by text, fonts, width, height and mode.
#include <string>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace platform::gfx {

enum class TextAlignment { Left, Center, Right };
enum class LineBreakMode {
    WordWrap,      // wrap at words (long words at characters); lines past the height are not drawn
    TruncateTail,  // wrap; the last line that fits ends in an ellipsis
    Clip,          // wrap; drawing is clipped to the rectangle
};

// Text in runs, each with its own font and colour.
struct TextRun {
    std::string text;
    Font font;
    Color color;
};
struct AttributedText {
    std::vector<TextRun> runs;
    std::string string() const;
};

// The size the text takes within `constraint` (a non-positive or infinite width means
// no wrapping; a non-positive or infinite height means no limit on lines).
Size measureText(const std::string& text, const Font& font, Size constraint = {},
                 LineBreakMode mode = LineBreakMode::WordWrap);
Size measureText(const AttributedText& text, Size constraint = {},
                 LineBreakMode mode = LineBreakMode::WordWrap);

// The height one line of text takes in `font` (what a one-line label needs to show it whole).
double lineHeight(const Font& font);

// Drops the calling thread's cached layouts (and, lazily, every other thread's).
void clearTextLayoutCache();

}  // namespace platform::gfx
