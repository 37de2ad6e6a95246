/*
 * Decodes the text one code point at a time, asks a single switch whether the keyboard type
 * accepts each one, and copies the original bytes of those that pass.
 */
#include "platform/ui/text/KeyboardType.h"

#include "platform/foundation/text/Utf8.h"

namespace platform::ui {
namespace {

// ASCII digits only, so digits of other scripts are dropped by the number keyboards.
bool digit(char32_t c) { return c >= '0' && c <= '9'; }
bool asciiPunctuation(char32_t c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}
bool whiteSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool accepts(KeyboardType type, char32_t c) {
    switch (type) {
        case KeyboardType::Default: return true;
        case KeyboardType::NumbersAndPunctuation: return digit(c) || asciiPunctuation(c) || c == ' ';
        case KeyboardType::NumberPad: return digit(c);
        case KeyboardType::DecimalPad: return digit(c) || c == '.' || c == ',';
        // Shares the rule below: letters of any script pass, only white space is refused.
        case KeyboardType::URL:
        case KeyboardType::EmailAddress: return !whiteSpace(c);
    }
    return true;
}

}  // namespace

std::string filterForKeyboard(KeyboardType type, std::string_view text) {
    // Default returns the bytes untouched, malformed ones included, without decoding.
    if (type == KeyboardType::Default) return std::string(text);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        utf8::CodePoint cp = utf8::decode(text, i);
        // Consuming at least one byte guarantees that the loop ends.
        std::size_t len = cp.length > 0 ? cp.length : 1;
        if (accepts(type, cp.value)) out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace platform::ui
