/*
 * Turns text into percent escapes and back. Encoding walks code points, because the allowed set is
 * asked about characters, but escapes bytes; decoding works on bytes and checks the UTF-8 once at
 * the end.
 */
#include "platform/foundation/text/PercentCoding.h"

#include "platform/foundation/text/Strings.h"
#include "platform/foundation/text/Utf8.h"

namespace platform {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void escapeBytes(std::string& out, std::string_view bytes) {
    for (char c : bytes) {
        // Without the cast a byte from 0x80 up could be negative and index outside kHex. "é" is C3
        // A9 and gives "%C3%A9".
        const auto b = static_cast<unsigned char>(c);
        out += '%';
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
}

}  // namespace

std::string percentEncode(std::string_view text, const CharacterSet& allowed) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto cp = utf8::decode(text, i);
        if (cp.valid && allowed.contains(cp.value))
            out.append(text.substr(i, cp.length));
        else
            escapeBytes(out, text.substr(i, cp.length));
        i += cp.length;
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" fails here.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Checked on the whole result, since one character may span several escapes: "%C3%A9" passes,
    // "%C3" alone does not.
    if (!isValidUTF8(out)) return std::nullopt;
    return out;
}

}  // namespace platform
