#include "platform/foundation/text/CharacterRules.h"

#include "platform/foundation/text/Utf8.h"

namespace platform {

namespace {

// `text` without the code points `keep` refuses; invalid bytes become U+FFFD.
template <class Keep>
std::string kept(std::string_view text, Keep keep) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const utf8::CodePoint cp = utf8::decode(text, i);
        if (keep(cp.value)) {
            if (cp.valid) out.append(text.substr(i, cp.length));
            else utf8::append(out, cp.value);
        }
        i += cp.length;
    }
    return out;
}

}  // namespace

std::string xmlCharacters(std::string_view text) {
    return kept(text, [](char32_t c) {
        if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
        return c != 0xFFFE && c != 0xFFFF;
    });
}

std::string icalendarTextCharacters(std::string_view text) {
    std::string out = kept(text, [](char32_t c) { return c == '\t' || c == '\n' || (c >= 0x20 && c != 0x7F); });
    out.resize(utf8Head(out, kMaxIcalendarTextBytes).size());
    return out;
}

std::string_view utf8Head(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    // Back over the continuation bytes of a character the cut would split (at most three).
    for (std::size_t back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++back) --end;
    return text.substr(0, end);
}

}  // namespace platform
