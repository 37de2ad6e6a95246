/*
 * Answers caret, hit-test, line and selection queries by laying the text out through `layoutText`
 * and asking Pango for positions. Pango's integer units are scaled to points on the way out, and
 * `indexAtPoint` scales its point the other way. `selectionRects` builds on the other queries: its
 * rows come from `textLines` and its horizontal edges from `caretRect`.
 */
#include "platform/graphics/TextPositions.h"

#include <pango/pango.h>

#include <algorithm>

#include "platform/graphics/TextLayout.h"

namespace platform::gfx {
namespace {

std::shared_ptr<const LaidOutText> laid(const std::string& text, const Font& font, double width,
                                        TextAlignment alignment) {
    // A negative width counts as 0, the unwrapped case.
    return layoutText(text, font, {width > 0 ? width : 0, 0}, alignment, LineBreakMode::WordWrap);
}

double units(int v) { return double(v) / PANGO_SCALE; }

Rect rectOf(const PangoRectangle& r) { return {units(r.x), units(r.y), units(r.width), units(r.height)}; }

}  // namespace

Rect caretRect(const std::string& text, const Font& font, double width, TextAlignment alignment, std::size_t index) {
    auto l = laid(text, font, width, alignment);
    PangoRectangle strong;
    // An index past the end puts the caret after the last character.
    int i = static_cast<int>(std::min(index, text.size()));
    pango_layout_get_cursor_pos(l->layout, i, &strong, nullptr);
    Rect r = rectOf(strong);
    return {r.x, r.y, 1, r.height};
}

std::size_t indexAtPoint(const std::string& text, const Font& font, double width, TextAlignment alignment, Point p) {
    auto l = laid(text, font, width, alignment);
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(l->layout, static_cast<int>(p.x * PANGO_SCALE), static_cast<int>(p.y * PANGO_SCALE),
                             &index, &trailing);
    // `trailing` counts characters past index: step over them.
    const char* s = pango_layout_get_text(l->layout);
    const char* at = s + index;
    for (int k = 0; k < trailing && *at != '\0'; ++k) at = g_utf8_next_char(at);
    // The offset was measured in the layout's own text, so it is capped to stay within the
    // caller's string.
    return std::min(static_cast<std::size_t>(at - s), text.size());
}

std::vector<TextLine> textLines(const std::string& text, const Font& font, double width, TextAlignment alignment) {
    auto l = laid(text, font, width, alignment);
    std::vector<TextLine> out;
    PangoLayoutIter* it = pango_layout_get_iter(l->layout);
    // A Pango layout has at least one line even for empty text, so the body can run before the
    // first advance.
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        TextLine t;
        t.start = static_cast<std::size_t>(line->start_index);
        t.end = static_cast<std::size_t>(line->start_index + line->length);
        t.rect = rectOf(logical);
        out.push_back(t);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return out;
}

std::vector<Rect> selectionRects(const std::string& text, const Font& font, double width, TextAlignment alignment,
                                 std::size_t start, std::size_t end) {
    std::vector<Rect> out;
    if (end <= start) return out;
    for (const TextLine& line : textLines(text, font, width, alignment)) {
        std::size_t a = std::max(start, line.start), b = std::min(end, line.end);
        // For "ab\ncd" and the range 1 to 4, the first line is 0 to 2, so a = 1, b = 2 and the
        // break is spanned. An empty line inside the range has a == b and is kept only through
        // this flag, as a sliver 4 wide.
        bool spansBreak = end > line.end && start <= line.end && line.end < text.size();
        if (a > b || (a == b && !spansBreak)) continue;
        double x0 = caretRect(text, font, width, alignment, a).x;
        double x1 = caretRect(text, font, width, alignment, b).x;
        // In right-to-left text the later offset lies further left.
        if (x1 < x0) std::swap(x0, x1);
        if (spansBreak) x1 += 4;  // the selected line break shows as a little extra
        out.push_back({x0, line.rect.y, x1 - x0, line.rect.height});
    }
    return out;
}

}  // namespace platform::gfx
