/*
 * Turns rectangles into text and back, using to_chars and from_chars so that the locale's decimal
 * sign plays no part. Reading moves one cursor from left to right through a fixed sequence of
 * braces, commas and numbers.
 */
#include "platform/foundation/archives/ArchiveFormat.h"

#include <charconv>
#include <cmath>

namespace platform::archive_format {

namespace {
void appendNumber(std::string& out, double v) {
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
    // r.ec needs no test.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// A small cursor over the rectangle text; every step checks the bounds.
struct Cursor {
    std::string_view s;
    size_t i = 0;
    void skipSpaces() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
    bool expect(char c) {
        skipSpaces();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    bool number(double& out) {
        skipSpaces();
        if (i < s.size() && s[i] == '+') return false;
        auto r = std::from_chars(s.data() + i, s.data() + s.size(), out);
        if (r.ec != std::errc()) return false;
        i = static_cast<size_t>(r.ptr - s.data());
        return true;
    }
};
}  // namespace

// {0, 85, 320, 10} becomes "{{0, 85}, {320, 10}}".
std::string formatRect(const Rect& rect) {
    std::string out = "{{";
    appendNumber(out, rect.x);
    out += ", ";
    appendNumber(out, rect.y);
    out += "}, {";
    appendNumber(out, rect.width);
    out += ", ";
    appendNumber(out, rect.height);
    out += "}}";
    return out;
}

std::optional<Rect> parseRect(std::string_view text) {
    Cursor c{text};
    Rect r;
    // The chain stops at the first mismatch, and a partly filled r is dropped.
    if (!(c.expect('{') && c.expect('{') && c.number(r.x) && c.expect(',') && c.number(r.y) && c.expect('}') &&
          c.expect(',') && c.expect('{') && c.number(r.width) && c.expect(',') && c.number(r.height) &&
          c.expect('}') && c.expect('}')))
        return std::nullopt;
    c.skipSpaces();
    // Blanks may follow the last brace, but other text makes the whole string invalid.
    if (c.i != text.size()) return std::nullopt;
    return r;
}

}  // namespace platform::archive_format
