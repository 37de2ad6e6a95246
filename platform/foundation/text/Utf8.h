/*
 * Decodes one code point from UTF-8 bytes and appends one back; a caller walks text by adding each
 * returned length to its position.
 */
#pragma once
// Walking UTF-8 text one code point at a time. An invalid byte decodes as U+FFFD of length 1,
// so every walk makes progress and no input is rejected here.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::utf8 {

struct CodePoint {
    char32_t value;
    std::size_t length;  // bytes taken
    bool valid;
};

// pos must be below s.size(), since the first byte is read unchecked. For E2 82 AC the lead gives
// 2, and the two trailing bytes shift in six bits each: 0x20AC.
inline CodePoint decode(std::string_view s, std::size_t pos) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(pos);
    if (c < 0x80) return {c, 1, true};
    std::size_t n;
    char32_t cp, min;
    // C0 and C1 could start only overlong forms, so they fall through to invalid.
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; min = 0x80; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; min = 0x800; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; min = 0x10000; }
    else return {0xFFFD, 1, false};
    if (pos + n > s.size()) return {0xFFFD, 1, false};
    for (std::size_t i = 1; i < n; ++i) {
        const unsigned char t = b(pos + i);
        if ((t & 0xC0) != 0x80) return {0xFFFD, 1, false};
        cp = (cp << 6) | (t & 0x3F);
    }
    // Catches what the lead byte cannot: E0 80 80 decodes to 0, below its minimum 0x800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0xFFFD, 1, false};
    return {cp, n, true};
}

// Does not check cp, so pass a valid code point; 0x20AC appends E2 82 AC.
inline void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace platform::utf8
