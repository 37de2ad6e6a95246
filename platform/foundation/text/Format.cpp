/*
 * Expands printf-style formats with arguments that carry their own type. The main loop copies
 * literal text, parses each conversion into a Spec in the order position, flags, width, precision,
 * length and letter, and passes it with an argument to the integer, floating or text formatter,
 * which all finish in pad. The argument's kind decides how it is read, so a letter that does not
 * match converts the value or prints a blank field. A missing argument prints as an empty field
 * padded to the width.
 */
#include "platform/foundation/text/Format.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "platform/foundation/text/Strings.h"
#include "platform/foundation/text/Utf8.h"

namespace platform {

namespace {

// A format from outside must not make us allocate without bound.
constexpr int kMaxWidth = 4096;

struct Spec {
    bool left = false, plus = false, space = false, zero = false, alternate = false;
    int width = 0;
    int precision = -1;   // -1: none given
    int lengthBits = 32;  // of the length modifier, for unsigned conversions of negatives
    char conversion = 0;
};


int readNumber(std::string_view f, std::size_t& i) {
    long long n = 0;
    while (i < f.size() && isAsciiDigit(f[i])) {
        // Digits past the cap are still consumed but no longer added, so n cannot overflow: 99999
        // stops at 9999 and returns 4096. Without digits the result is 0 and i stays put.
        if (n < kMaxWidth) n = n * 10 + (f[i] - '0');
        ++i;
    }
    return static_cast<int>(std::min<long long>(n, kMaxWidth));
}

// Pads `body` to the width in UTF-16 units; zero padding goes between `prefix` and `body`.
std::string pad(std::string prefix, std::string body, const Spec& spec, bool zeroPad) {
    // For prefix "-", body "42" and width 6 the fill is 3: three trailing spaces when left,
    // "-00042" when zero-padded, else three leading spaces.
    const std::size_t units = utf16Length(prefix) + utf16Length(body);
    const std::size_t width = static_cast<std::size_t>(spec.width);
    if (units >= width) return prefix + body;
    const std::size_t fill = width - units;
    if (spec.left) return prefix + body + std::string(fill, ' ');
    if (zeroPad) return prefix + std::string(fill, '0') + body;
    return std::string(fill, ' ') + prefix + body;
}

std::string signPrefix(bool negative, const Spec& spec) {
    if (negative) return "-";
    if (spec.plus) return "+";
    if (spec.space) return " ";
    return {};
}

std::string digitsOf(unsigned long long v, int base, bool upper) {
    char buf[72];
    auto r = std::to_chars(buf, buf + sizeof buf, v, base);
    std::string s(buf, r.ptr);
    if (upper) std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    return s;
}

long long truncated(double d) {
    if (std::isnan(d)) return 0;
    // Converting a double outside the range of long long is undefined, so values from 2^63 up and
    // from -2^63 down are clamped first.
    if (d >= 9.2233720368547758e18) return LLONG_MAX;
    if (d <= -9.2233720368547758e18) return LLONG_MIN;
    return static_cast<long long>(d);
}

// Gives the shortest digits that read back as the same double: 0.1 becomes "0.1", not the
// "0.100000" of %f.
std::string shortestDouble(double d) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

std::string formatInteger(const FormatArg* arg, const Spec& spec) {
    const char c = spec.conversion;
    const bool isSigned = c == 'd' || c == 'i';
    bool negative = false;
    unsigned long long magnitude = 0;
    if (!arg || arg->kind() == FormatArg::Kind::Text) return pad({}, {}, spec, false);
    long long sv = 0;
    bool haveSigned = true;
    switch (arg->kind()) {
    case FormatArg::Kind::Signed: sv = arg->asSigned(); break;
    case FormatArg::Kind::Double: sv = truncated(arg->asDouble()); break;
    case FormatArg::Kind::Unsigned: magnitude = arg->asUnsigned(); haveSigned = false; break;
    case FormatArg::Kind::Text: break;
    }
    if (haveSigned) {
        if (sv < 0 && isSigned) {
            negative = true;
            // Negated as unsigned, because negating LLONG_MIN in the signed type would overflow.
            magnitude = 0ULL - static_cast<unsigned long long>(sv);
        } else {
            magnitude = static_cast<unsigned long long>(sv);
            // A negative under an unsigned conversion shows its two's complement at the modifier's
            // width: -1 prints as ffffffff with %x and as ff with %hhx. At 64 bits the mask is
            // skipped, since a shift by 64 is undefined.
            if (sv < 0 && spec.lengthBits < 64) magnitude &= (1ULL << spec.lengthBits) - 1;
        }
    }
    if (c == 'c') {
        if (magnitude == 0) return pad({}, {}, spec, false);
        std::string body;
        // Surrogates and values past U+10FFFF cannot be encoded as characters, so they print as
        // U+FFFD.
        utf8::append(body, magnitude <= 0x10FFFF && (magnitude < 0xD800 || magnitude > 0xDFFF)
                               ? static_cast<char32_t>(magnitude) : U'\uFFFD');
        return pad({}, body, spec, false);
    }
    const int base = (c == 'x' || c == 'X') ? 16 : (c == 'o' ? 8 : 10);
    std::string digits = (spec.precision == 0 && magnitude == 0) ? std::string() : digitsOf(magnitude, base, c == 'X');
    if (spec.precision > 0 && digits.size() < static_cast<std::size_t>(spec.precision))
        digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');
    std::string prefix = isSigned ? signPrefix(negative, spec) : std::string();
    if (spec.alternate && magnitude != 0) {
        if (base == 16) prefix = c == 'X' ? "0X" : "0x";
        // The precision may have supplied the leading zero already: %#.4o of 8 is 0010 and gets no
        // other.
        if (base == 8 && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
    }
    // A precision turns zero padding off: %05d of -42 gives -0042, while %05.3d gives one space
    // and then -042.
    return pad(prefix, digits, spec, spec.zero && !spec.left && spec.precision < 0);
}

std::string formatFloating(const FormatArg* arg, const Spec& spec) {
    if (!arg || arg->kind() == FormatArg::Kind::Text) return pad({}, {}, spec, false);
    double d = 0;
    switch (arg->kind()) {
    case FormatArg::Kind::Double: d = arg->asDouble(); break;
    case FormatArg::Kind::Signed: d = static_cast<double>(arg->asSigned()); break;
    case FormatArg::Kind::Unsigned: d = static_cast<double>(arg->asUnsigned()); break;
    case FormatArg::Kind::Text: break;
    }
    const char c = spec.conversion;
    const bool upper = c == 'F' || c == 'E' || c == 'G' || c == 'A';
    // signbit also sees the sign of -0.0, which a comparison with zero would miss.
    const bool negative = std::signbit(d);
    const double magnitude = std::fabs(d);
    std::string body;
    bool finite = std::isfinite(d);
    if (std::isnan(d)) {
        body = "nan";
    } else if (std::isinf(d)) {
        body = "inf";
    } else {
        std::chars_format fmt = std::chars_format::fixed;
        const char lc = static_cast<char>(c | 0x20);
        if (lc == 'e') fmt = std::chars_format::scientific;
        if (lc == 'g') fmt = std::chars_format::general;
        if (lc == 'a') fmt = std::chars_format::hex;
        // The precision defaults to 6, except for hex, where -1 selects the to_chars overload that
        // gives the shortest exact form.
        const int precision = spec.precision < 0 ? (lc == 'a' ? -1 : 6) : spec.precision;
        // The largest double has 309 digits before the point, so 320 plus 64 covers them with
        // point and exponent, and the precision is added on top.
        std::string buf(64 + static_cast<std::size_t>(std::max(precision, 0)) + 320, '\0');
        std::to_chars_result r = precision < 0
            ? std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, fmt)
            : std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, fmt, precision);
        if (r.ec != std::errc()) return pad({}, {}, spec, false);
        body.assign(buf.data(), r.ptr);
        if (lc == 'a') body.insert(0, "0x");
        if (spec.alternate && precision == 0 && (lc == 'f' || lc == 'e')) {
            // The # flag keeps the point where no decimals follow: 3 becomes "3." with %#.0f and
            // "3.e+00" with %#.0e.
            const std::size_t at = lc == 'e' ? body.find('e') : body.size();
            body.insert(at, ".");
        }
    }
    if (upper) std::transform(body.begin(), body.end(), body.begin(), [](char ch) { return ch >= 'a' && ch <= 'z' ? ch - 32 : ch; });
    // Infinity and NaN are filled with spaces even under the 0 flag.
    return pad(signPrefix(negative, spec), body, spec, finite && spec.zero && !spec.left);
}

std::string formatText(const FormatArg* arg, const Spec& spec) {
    std::string body;
    if (arg) {
        switch (arg->kind()) {
        case FormatArg::Kind::Text: body = arg->asText(); break;
        case FormatArg::Kind::Signed: body = std::to_string(arg->asSigned()); break;
        case FormatArg::Kind::Unsigned: body = std::to_string(arg->asUnsigned()); break;
        case FormatArg::Kind::Double: body = shortestDouble(arg->asDouble()); break;
        }
    }
    if (spec.precision >= 0) {
        // At most `precision` UTF-16 units, never half a character.
        std::size_t units = 0, end = 0;
        while (end < body.size()) {
            const auto cp = utf8::decode(body, end);
            units += cp.value > 0xFFFF ? 2 : 1;
            // Tested before end advances: with precision 2, "a" followed by an emoji of two units
            // would make 3 units, so only "a" stays.
            if (units > static_cast<std::size_t>(spec.precision)) break;
            end += cp.length;
        }
        body.resize(end);
    }
    return pad({}, std::move(body), spec, false);
}

}  // namespace

std::string formatArgs(std::string_view f, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(f.size() + 16 * args.size());
    // Shared by stars and by conversions without a position, in reading order: %*d takes the width
    // first, then the value.
    std::size_t nextArg = 0;
    const auto argument = [&](std::size_t index) -> const FormatArg* {
        return index < args.size() ? &args[index] : nullptr;
    };
    const auto intArgument = [&](std::size_t index) -> long long {
        const FormatArg* a = argument(index);
        if (!a) return 0;
        switch (a->kind()) {
        case FormatArg::Kind::Signed: return a->asSigned();
        // Capped before the cast, so a huge unsigned value cannot turn negative and be taken for
        // left alignment.
        case FormatArg::Kind::Unsigned: return static_cast<long long>(std::min<unsigned long long>(a->asUnsigned(), kMaxWidth));
        case FormatArg::Kind::Double: return truncated(a->asDouble());
        case FormatArg::Kind::Text: return 0;
        }
        return 0;
    };

    std::size_t i = 0;
    while (i < f.size()) {
        const std::size_t percent = f.find('%', i);
        if (percent == std::string_view::npos) {
            out.append(f.substr(i));
            break;
        }
        out.append(f.substr(i, percent - i));
        const std::size_t start = percent;
        i = percent + 1;
        if (i < f.size() && f[i] == '%') {
            out += '%';
            ++i;
            continue;
        }

        Spec spec;
        std::size_t position = SIZE_MAX;
        {
            // Looks ahead on a copy of i: only digits ending in '$' are a position (%2$s gives
            // index 1). Otherwise i has not moved and the same digits are read again as flags and
            // width, as in %05d.
            std::size_t j = i;
            const int n = readNumber(f, j);
            if (j > i && j < f.size() && f[j] == '$' && n > 0) {
                position = static_cast<std::size_t>(n - 1);
                i = j + 1;
            }
        }
        for (; i < f.size(); ++i) {
            const char c = f[i];
            if (c == '-') spec.left = true;
            else if (c == '+') spec.plus = true;
            else if (c == ' ') spec.space = true;
            else if (c == '0') spec.zero = true;
            else if (c == '#') spec.alternate = true;
            else if (c == '\'') continue;
            else break;
        }
        if (i < f.size() && f[i] == '*') {
            ++i;
            long long w = intArgument(nextArg++);
            if (w < 0) {
                spec.left = true;
                // A negative star width means left alignment, as in printf: -8 becomes left with
                // width 8. LLONG_MIN has no positive counterpart, so it takes the cap.
                w = w == LLONG_MIN ? kMaxWidth : -w;
            }
            spec.width = static_cast<int>(std::min<long long>(w, kMaxWidth));
        } else {
            spec.width = readNumber(f, i);
        }
        if (i < f.size() && f[i] == '.') {
            ++i;
            if (i < f.size() && f[i] == '*') {
                ++i;
                const long long p = intArgument(nextArg++);
                spec.precision = p < 0 ? -1 : static_cast<int>(std::min<long long>(p, kMaxWidth));
            } else {
                // A point without digits gives precision 0, which differs from none given: %.f
                // prints no decimals, %f prints six.
                spec.precision = readNumber(f, i);
            }
        }
        // Length modifiers.
        if (i < f.size()) {
            const std::string_view rest = f.substr(i);
            // Two-letter modifiers are tested first, or ll would be taken as l with the second l
            // left as the conversion letter.
            if (rest.starts_with("hh")) { spec.lengthBits = 8; i += 2; }
            else if (rest.starts_with("ll")) { spec.lengthBits = 64; i += 2; }
            else if (rest[0] == 'h') { spec.lengthBits = 16; ++i; }
            else if (std::string_view("lqzjt").find(rest[0]) != std::string_view::npos) { spec.lengthBits = 64; ++i; }
            else if (rest[0] == 'L') { ++i; }
        }
        if (i >= f.size()) {
            // The format ended inside a conversion, which is copied from its '%' on: a text ending
            // in "100%" comes out unchanged.
            out.append(f.substr(start));
            break;
        }
        spec.conversion = f[i++];
        // A position does not advance nextArg: "%2$s %s" with a and b gives "b a".
        const auto take = [&]() { return argument(position != SIZE_MAX ? position : nextArg++); };
        switch (spec.conversion) {
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c': case 'C':
            if (spec.conversion == 'C') spec.conversion = 'c';
            out += formatInteger(take(), spec);
            break;
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
            out += formatFloating(take(), spec);
            break;
        case '@': case 's': case 'S':
            out += formatText(take(), spec);
            break;
        default:
            // An unknown letter takes no value: the whole conversion, such as %y, goes out as
            // written.
            out.append(f.substr(start, i - start));
            break;
        }
    }
    return out;
}

}  // namespace platform
