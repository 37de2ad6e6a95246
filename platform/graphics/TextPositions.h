#pragma once
// Where characters sit in laid-out text: the caret at a byte offset, the offset under a
// point, and the rectangles a selection covers. The text is laid out exactly as drawText
// lays it out at the origin (same font, width and alignment; width 0 is one unwrapped
// line), so what an editor draws and what it hit-tests agree. Offsets are byte offsets into
// valid UTF-8; an offset inside a character counts as the character's start.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"

namespace platform::gfx {

struct TextLine {
    std::size_t start = 0;  // byte offset of the line's first character
    std::size_t end = 0;    // one past its last (before any line break)
    Rect rect;              // its logical extent
};

// A caret one point wide, as high as the line it is on.
Rect caretRect(const std::string& text, const Font& font, double width, TextAlignment alignment, std::size_t index);
// The offset nearest `p`: before or after the character under it, whichever side is closer.
std::size_t indexAtPoint(const std::string& text, const Font& font, double width, TextAlignment alignment, Point p);
// One rectangle per line the range [start, end) covers.
std::vector<Rect> selectionRects(const std::string& text, const Font& font, double width, TextAlignment alignment,
                                 std::size_t start, std::size_t end);
std::vector<TextLine> textLines(const std::string& text, const Font& font, double width, TextAlignment alignment);

}  // namespace platform::gfx
