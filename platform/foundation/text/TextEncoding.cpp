/*
 * Converts text between UTF-8 strings and bytes in five encodings, giving nothing when a check or
 * a conversion step fails. UTF-8, ASCII and UTF-16 are handled directly with the helpers from
 * Strings.h, while the two single-byte code pages go through an ICU converter opened anew for each
 * call. On that path icuName picks the charset, strictConverter opens it, and UTF-16 units are the
 * form in between in both directions. encodeString and decodeString branch over the same
 * encodings, so a new one needs a case in both.
 */
#include "platform/foundation/text/TextEncoding.h"

#include <unicode/ucnv.h>

#include <memory>

#include "platform/foundation/text/Strings.h"

namespace platform {

namespace {

// Lets unique_ptr own the ICU handle, so early returns close it too; unique_ptr does not run the
// deleter on a null handle.
struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Has names for the two code pages only. The null given for other encodings must not reach
// strictConverter, since ucnv_open takes a null name as a request for ICU's default converter.
const char* icuName(StringEncoding e) {
    switch (e) {
    case StringEncoding::WindowsCP1251: return "windows-1251";
    case StringEncoding::MacOSRoman: return "macintosh";
    default: return nullptr;
    }
}

// A converter that stops at the first character or byte it cannot map.
Converter strictConverter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open(name, &status));
    if (U_FAILURE(status)) return nullptr;
    // ICU's default callbacks write a substitute for what they cannot map; with the stop callbacks
    // the later conversion call reports a failure status instead.
    ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return nullptr;
    return c;
}

// A high surrogate needs a low one right after it, and the pair is stepped over together: D83D
// DE00 passes, while D83D 0041, a final D83D or a leading DE00 is reported.
bool hasLoneSurrogate(std::u16string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return true;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The enum has a fixed underlying type, so casting an unlisted number would give a value that
// matches no case. The list here has to stay in step with the enumerators.
std::optional<StringEncoding> stringEncodingFromNumber(std::uint64_t number) {
    switch (number) {
    case 1: case 4: case 10: case 11: case 30: return static_cast<StringEncoding>(number);
    default: return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> encodeString(std::string_view utf8, StringEncoding encoding) {
    // Checked before the switch because toUTF16 stands U+FFFD in for invalid bytes, which would
    // hide the bad input from the branches below.
    if (!isValidUTF8(utf8)) return std::nullopt;
    switch (encoding) {
    case StringEncoding::UTF8:
        return std::vector<std::uint8_t>(utf8.begin(), utf8.end());
    case StringEncoding::ASCII: {
        for (char c : utf8)
            if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
        return std::vector<std::uint8_t>(utf8.begin(), utf8.end());
    }
    // "A" becomes FF FE 41 00, and an empty text gives just the two mark bytes.
    case StringEncoding::Unicode: {
        const std::u16string units = toUTF16(utf8);
        std::vector<std::uint8_t> out{0xFF, 0xFE};
        out.reserve(2 + units.size() * 2);
        for (char16_t u : units) {
            out.push_back(static_cast<std::uint8_t>(u & 0xFF));
            out.push_back(static_cast<std::uint8_t>(u >> 8));
        }
        return out;
    }
    case StringEncoding::WindowsCP1251:
    case StringEncoding::MacOSRoman: {
        Converter c = strictConverter(icuName(encoding));
        if (!c) return std::nullopt;
        const std::u16string units = toUTF16(utf8);
        // The extra element leaves room for ICU's terminator and keeps the buffer non-empty for an
        // empty text. The returned count excludes the terminator, so the resize drops it.
        std::vector<std::uint8_t> out(units.size() * 4 + 1);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = ucnv_fromUChars(c.get(), reinterpret_cast<char*>(out.data()),
                                          static_cast<int32_t>(out.size()),
                                          reinterpret_cast<const UChar*>(units.data()),
                                          static_cast<int32_t>(units.size()), &status);
        if (U_FAILURE(status)) return std::nullopt;
        out.resize(static_cast<std::size_t>(n));
        return out;
    }
    }
    return std::nullopt;
}

std::optional<std::string> decodeString(const std::vector<std::uint8_t>& bytes, StringEncoding encoding) {
    switch (encoding) {
    case StringEncoding::UTF8: {
        std::string s(bytes.begin(), bytes.end());
        if (!isValidUTF8(s)) return std::nullopt;
        return s;
    }
    case StringEncoding::ASCII: {
        for (std::uint8_t b : bytes)
            if (b >= 0x80) return std::nullopt;
        return std::string(bytes.begin(), bytes.end());
    }
    case StringEncoding::Unicode: {
        // An odd count would leave half a unit at the end and make the loop below read one byte
        // past the vector.
        if (bytes.size() % 2 != 0) return std::nullopt;
        // A mark sets the byte order and is skipped, so it does not appear in the text: FF FE 41
        // 00 and 00 41 both give "A".
        std::size_t i = 0;
        bool little = false;
        if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
            little = true;
            i = 2;
        } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
            i = 2;
        }
        std::u16string units;
        units.reserve(bytes.size() / 2);
        for (; i < bytes.size(); i += 2)
            units += little ? static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8))
                            : static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
        // fromUTF16 would turn a lone surrogate into U+FFFD, so it has to be refused first.
        if (hasLoneSurrogate(units)) return std::nullopt;
        return fromUTF16(units);
    }
    case StringEncoding::WindowsCP1251:
    case StringEncoding::MacOSRoman: {
        Converter c = strictConverter(icuName(encoding));
        if (!c) return std::nullopt;
        // Both code pages use one byte per character, so one unit per byte is enough, plus one for
        // the terminator.
        std::u16string units(bytes.size() + 1, u'\0');
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(c.get(), reinterpret_cast<UChar*>(units.data()),
                                        static_cast<int32_t>(units.size()),
                                        reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<int32_t>(bytes.size()), &status);
        if (U_FAILURE(status)) return std::nullopt;
        units.resize(static_cast<std::size_t>(n));
        return fromUTF16(units);
    }
    }
    return std::nullopt;
}

}  // namespace platform
