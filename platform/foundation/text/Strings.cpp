/*
 * Text helpers over UTF-8 strings: UTF-16 offsets and conversion, trimming and splitting,
 * case-insensitive comparison and search, and numbers read from text. Most of the code walks the
 * string by decoding a code point and stepping by its length. Comparison and search work on fully
 * case-folded code points, where one character may become several, so search maps its hits back to
 * byte positions in the original text. The number readers take what they can from the start of the
 * text and clamp on overflow instead of failing.
 */
#include "platform/foundation/text/Strings.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/unistr.h>

#include <charconv>
#include <climits>
#include <cmath>

#include "platform/foundation/text/Utf8.h"

namespace platform {

// --- UTF-16 view --------------------------------------------------------------------------

std::size_t utf16Length(std::string_view s) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // ASCII is one byte and one unit, so it is counted without decoding.
        if (c < 0x80) {
            ++units;
            ++i;
            continue;
        }
        const auto cp = utf8::decode(s, i);
        units += cp.value > 0xFFFF ? 2 : 1;
        i += cp.length;
    }
    return units;
}

std::u16string toUTF16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto cp = utf8::decode(s, i);
        if (cp.value > 0xFFFF) {
            // Code points above 0xFFFF need a surrogate pair. U+1F600 less 0x10000 is 0xF600; its
            // upper bits 0x3D give D83D and its lower ten bits 0x200 give DE00.
            out += static_cast<char16_t>(0xD800 + ((cp.value - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp.value - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp.value);
        }
        i += cp.length;
    }
    return out;
}

std::string fromUTF16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // The next unit is looked at only when there is one; a surrogate without its partner
        // becomes U+FFFD, as it has no UTF-8 form.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        utf8::append(out, c);
    }
    return out;
}

std::string substringUTF16(std::string_view s, std::size_t location, std::size_t length) {
    // Clamped, so a huge length means "to the end" instead of wrapping to a small number.
    const std::size_t end = length > SIZE_MAX - location ? SIZE_MAX : location + length;
    std::size_t unit = 0, i = 0, first = s.size(), last = s.size();
    bool started = false;
    while (i < s.size()) {
        // Cuts fall between code points. In "😀a", where the emoji takes units 0 and 1, location 0
        // with length 1 returns the whole emoji, while location 1 with length 2 skips it and
        // returns "a". A location at or past the end never starts and gives an empty text.
        if (!started && unit >= location) {
            first = i;
            started = true;
        }
        if (unit >= end) {
            last = i;
            break;
        }
        const auto cp = utf8::decode(s, i);
        unit += cp.value > 0xFFFF ? 2 : 1;
        i += cp.length;
    }
    if (!started) return {};
    return std::string(s.substr(first, last - first));
}

std::size_t byteOffsetForUTF16(std::string_view s, std::size_t units) {
    std::size_t unit = 0, i = 0;
    while (i < s.size()) {
        const auto cp = utf8::decode(s, i);
        const std::size_t width = cp.value > 0xFFFF ? 2 : 1;
        // An offset inside a surrogate pair is rounded down to its start: in "😀a", 1 unit gives
        // byte 0, 2 give 4 and 3 give 5. Offsets past the end give the size of the text.
        if (unit + width > units) break;
        unit += width;
        i += cp.length;
    }
    return i;
}

std::size_t utf16OffsetForByte(std::string_view s, std::size_t bytes) {
    std::size_t unit = 0, i = 0;
    while (i < s.size()) {
        const auto cp = utf8::decode(s, i);
        // Rounds down likewise: a byte offset inside a character counts the units before that
        // character.
        if (i + cp.length > bytes) break;
        unit += cp.value > 0xFFFF ? 2 : 1;
        i += cp.length;
    }
    return unit;
}

bool isValidUTF8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto cp = utf8::decode(s, i);
        if (!cp.valid) return false;
        i += cp.length;
    }
    return true;
}

// --- Trimming, prefixes, replacing, splitting ----------------------------------------------

std::string trim(std::string_view s, const CharacterSet& set) {
    std::size_t begin = s.size(), end = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto cp = utf8::decode(s, i);
        if (!set.contains(cp.value)) {
            // The value s.size() stands for "nothing kept yet". begin is set once and end moves
            // behind each kept character, so characters of the set inside the text survive:
            // trimming spaces from " a b " gives begin 1, end 4 and "a b".
            if (begin == s.size()) begin = i;
            end = i + cp.length;
        }
        i += cp.length;
    }
    if (begin >= end) return {};
    return std::string(s.substr(begin, end - begin));
}

bool hasPrefix(std::string_view s, std::string_view p) { return s.starts_with(p); }
bool hasSuffix(std::string_view s, std::string_view p) { return s.ends_with(p); }

std::string replaceAll(std::string_view s, std::string_view target, std::string_view replacement) {
    // An empty target would be found at the same place forever.
    if (target.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = s.find(target, pos);
        if (hit == std::string_view::npos) break;
        out.append(s.substr(pos, hit - pos)).append(replacement);
        // Goes on behind the hit in the source, so replacements are not searched again: "aa" to
        // "a" in "aaa" gives "aa", not "a".
        pos = hit + target.size();
    }
    out.append(s.substr(pos));
    return out;
}

std::vector<std::string> split(std::string_view s, std::string_view separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        pieces.emplace_back(s);
        return pieces;
    }
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = s.find(separator, pos);
        if (hit == std::string_view::npos) break;
        pieces.emplace_back(s.substr(pos, hit - pos));
        pos = hit + separator.size();
    }
    // The rest is added even when empty, so n separators give n + 1 pieces: "a,,b," splits at ","
    // into "a", "", "b" and "". join() with the same separator restores the text.
    pieces.emplace_back(s.substr(pos));
    return pieces;
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i) out.append(separator);
        out.append(pieces[i]);
    }
    return out;
}

namespace {

icu::UnicodeString toICU(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string fromICU(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

bool isASCII(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The full case folding of one code point through ICU (one to three code points).
void foldWithICU(char32_t c, std::u32string& out) {
    // One code point takes at most two UTF-16 units. The append macro does no range check, so c
    // must be a code point no higher than 0x10FFFF.
    UChar src[2];
    int32_t n = 0;
    U16_APPEND_UNSAFE(src, n, static_cast<UChar32>(c));
    UChar dst[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t m = u_strFoldCase(dst, 8, src, n, U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status) || m > 8) {
        // If ICU reports a failure, the character stands for itself.
        out += c;
        return;
    }
    for (int32_t i = 0; i < m;) {
        UChar32 f;
        U16_NEXT(dst, i, m, f);
        out += static_cast<char32_t>(f);
    }
}

// Foldings of the alphabets most names are written in, looked up instead of asked for.
constexpr char32_t kTableEnd = 0x800;
// The folding of one code point; only the first count elements of cps belong to it.
struct FoldEntry {
    char32_t cps[3];
    std::uint8_t count;
};

const std::vector<FoldEntry>& foldTable() {
    // Built once, on the first lookup of a character from 0x80 to 0x7FF; initialisation of a local
    // static is thread-safe, and the table is read-only afterwards.
    static const std::vector<FoldEntry> table = [] {
        std::vector<FoldEntry> t(kTableEnd);
        std::u32string f;
        for (char32_t c = 0; c < kTableEnd; ++c) {
            f.clear();
            foldWithICU(c, f);
            const std::size_t n = std::min<std::size_t>(f.size(), 3);
            for (std::size_t k = 0; k < n; ++k) t[c].cps[k] = f[k];
            t[c].count = static_cast<std::uint8_t>(n);
        }
        return t;
    }();
    return table;
}

// Appends the full case folding of one code point.
inline void foldInto(char32_t c, std::u32string& out) {
    // Must give what ICU's default folding gives for ASCII, because the results of the three
    // branches are compared with each other.
    if (c < 0x80) {
        out += static_cast<char32_t>(asciiLower(static_cast<char>(c)));
    } else if (c < kTableEnd) {
        const FoldEntry& e = foldTable()[c];
        out.append(e.cps, e.count);
    } else {
        foldWithICU(c, out);
    }
}

// Unlike the overload for one code point, which appends, this one replaces the contents of out, so
// a reused buffer needs no clearing by the caller.
void foldInto(std::string_view s, std::u32string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size();) {
        const auto cp = utf8::decode(s, i);
        foldInto(cp.value, out);
        i += cp.length;
    }
}

std::u32string folded(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    foldInto(s, out);
    return out;
}

}  // namespace

bool startsWithUncasedLetter(std::string_view s) {
    if (s.empty()) return false;
    const auto cp = utf8::decode(s, 0);
    if (cp.length == 0) return false;
    const auto c = static_cast<UChar32>(cp.value);
    // True for letters of scripts without case, such as 漢 or א; false for "A", which is cased, and
    // for "1", which is no letter.
    return u_isalpha(c) && !u_hasBinaryProperty(c, UCHAR_CASED);
}

std::string lowercase(std::string_view s) {
    icu::UnicodeString u = toICU(s);
    // The root locale keeps the result independent of the user's language; under Turkish rules "I"
    // would become a dotless i.
    u.toLower(icu::Locale::getRoot());
    return fromICU(u);
}

std::string uppercase(std::string_view s) {
    icu::UnicodeString u = toICU(s);
    u.toUpper(icu::Locale::getRoot());
    return fromICU(u);
}

// --- Case-insensitive comparison and search ------------------------------------------------

std::string foldCase(std::string_view s) {
    icu::UnicodeString u = toICU(s);
    u.foldCase(U_FOLD_CASE_DEFAULT);
    return fromICU(u);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // ASCII folds one to one, so here unequal sizes settle the matter. Both texts must be ASCII
    // for that: "ss" equals "ß", and the Kelvin sign equals "k".
    if (isASCII(a) && isASCII(b)) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (asciiLower(a[i]) != asciiLower(b[i])) return false;
        return true;
    }
    // Kept per thread: comparisons run over every name of a diagram.
    thread_local std::u32string fa, fb;
    foldInto(a, fa);
    foldInto(b, fb);
    return fa == fb;
}

int compareIgnoringCase(std::string_view a, std::string_view b) {
    // Orders by the numeric value of the folded code points, not by a language's alphabet: "z"
    // comes before "é". 0 means equal in the sense of equalsIgnoringCase().
    const int c = folded(a).compare(folded(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::optional<ByteRange> findIgnoringCase(std::string_view haystack, std::string_view needle,
                                          std::size_t from) {
    // Positions in the folded text do not match bytes of the haystack, so the search below runs on
    // folded text and carries origins along. An empty needle or a start at or past the end finds
    // nothing.
    const std::u32string n = folded(needle);
    if (n.empty() || from >= haystack.size()) return std::nullopt;
    while (from < haystack.size() && (static_cast<unsigned char>(haystack[from]) & 0xC0) == 0x80) ++from;

    // The folded haystack, each folded unit knowing the code point it came from. The buffers
    // are kept per thread: searches run over every name of a diagram.
    thread_local std::u32string h;
    thread_local std::vector<std::size_t> origin;  // start byte of the source code point
    h.clear();
    origin.clear();
    for (std::size_t i = from; i < haystack.size();) {
        const auto cp = utf8::decode(haystack, i);
        const std::size_t before = h.size();
        foldInto(cp.value, h);
        // A character that folds to several units records its start byte once for each: "ß" folds
        // to "ss" and pushes the same byte twice. h and origin thus stay equally long.
        for (std::size_t k = before; k < h.size(); ++k) origin.push_back(i);
        i += cp.length;
    }
    // Whether folded position k lies between source characters. A hit must begin and end at such a
    // place, so "s" is not found in "ß", whose two folded units share one origin, while "ss" is.
    const auto startsCodePoint = [&](std::size_t k) {
        return k == h.size() || k == 0 || origin[k] != origin[k - 1];
    };
    for (std::size_t k = 0; k + n.size() <= h.size(); ++k) {
        if (!startsCodePoint(k) || !startsCodePoint(k + n.size())) continue;
        if (h.compare(k, n.size(), n) != 0) continue;
        const std::size_t begin = origin[k];
        // The match ends where the next source character begins, or at the end of the haystack.
        // The length is therefore in source bytes and may differ from the needle's.
        const std::size_t end = k + n.size() == h.size() ? haystack.size() : origin[k + n.size()];
        return ByteRange{begin, end - begin};
    }
    return std::nullopt;
}

// Returns how many bytes of text match prefix, which may differ from the prefix's own size. It
// folds no more of text than needed and gives up at the first difference. An empty prefix matches
// with length 0.
std::optional<std::size_t> prefixLengthIgnoringCase(std::string_view text, std::string_view prefix) {
    const std::u32string p = folded(prefix);
    std::u32string t;
    std::size_t i = 0;
    while (t.size() < p.size() && i < text.size()) {
        const auto cp = utf8::decode(text, i);
        foldInto(cp.value, t);
        i += cp.length;
        if (t.compare(0, std::min(t.size(), p.size()), p, 0, std::min(t.size(), p.size())) != 0)
            return std::nullopt;
    }
    // Catches a text that is too short and a prefix ending inside a folded character: "s" is no
    // prefix of "ß", since t is already "ss".
    if (t != p) return std::nullopt;
    return i;
}

// --- Numbers from text ----------------------------------------------------------------------

namespace {

std::size_t skipBlanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto cp = utf8::decode(s, i);
        if (!CharacterSet::whitespaceAndNewlines().contains(cp.value)) break;
        i += cp.length;
    }
    return i;
}


}  // namespace

// Reads blanks, an optional sign and leading digits and ignores what follows: "12abc" gives 12,
// and a text without digits gives 0.
long long integerValue(std::string_view s) {
    std::size_t i = skipBlanks(s);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    unsigned long long magnitude = 0;
    const unsigned long long limit = negative ? 1ULL + LLONG_MAX : static_cast<unsigned long long>(LLONG_MAX);
    bool overflow = false;
    for (; i < s.size() && isAsciiDigit(s[i]); ++i) {
        const unsigned digit = static_cast<unsigned>(s[i] - '0');
        // Asks whether magnitude * 10 + digit would pass the limit, without risking a wrap. Once
        // set, the flag stays and the remaining digits are merely passed over.
        if (magnitude > (limit - digit) / 10) overflow = true;
        if (!overflow) magnitude = magnitude * 10 + digit;
    }
    if (overflow) return negative ? LLONG_MIN : LLONG_MAX;
    // LLONG_MIN is chosen directly, because its magnitude does not fit long long and could not be
    // negated there.
    if (negative) return magnitude == 1ULL + LLONG_MAX ? LLONG_MIN : -static_cast<long long>(magnitude);
    return static_cast<long long>(magnitude);
}

int intValue(std::string_view s) {
    // Values beyond int are clamped as well: "3000000000" gives 2147483647.
    const long long v = integerValue(s);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double doubleValue(std::string_view s) {
    std::size_t i = skipBlanks(s);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Blanks and sign are handled above because from_chars accepts neither leading white space nor
    // a plus sign. The scan below finds where the number ends and gathers what is needed if it is
    // out of range.
    const std::size_t numberStart = i;
    // Decimal exponent of the leading significant digit, to tell overflow from underflow.
    long long magnitude = 0;
    bool significant = false, digits = false;
    for (; i < s.size() && isAsciiDigit(s[i]); ++i) {
        digits = true;
        if (s[i] != '0') significant = true;
        if (significant) ++magnitude;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        for (; i < s.size() && isAsciiDigit(s[i]); ++i) {
            digits = true;
            // Zeros between the point and the first significant digit lower the magnitude: "1500"
            // has 4, "0.5" has 0 and "0.001" has -2.
            if (!significant && s[i] == '0') --magnitude;
            if (s[i] != '0') significant = true;
        }
    }
    // Also keeps words such as "inf" and "nan", which from_chars would accept, from being read as
    // numbers.
    if (!digits) return 0.0;
    std::size_t end = i;
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) negativeExponent = s[j++] == '-';
        // An "e" without digits behind it is not part of the number, so end stays before it and
        // "5em" gives 5.
        if (j < s.size() && isAsciiDigit(s[j])) {
            // The exponent stops growing at six digits, so a long row of digits cannot overflow
            // it.
            for (; j < s.size() && isAsciiDigit(s[j]); ++j)
                if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
            if (negativeExponent) exponent = -exponent;
            end = j;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(s.data() + numberStart, s.data() + end, value);
    // from_chars gives the same error for too large and too small and leaves value unchanged, so
    // the sign of the decimal exponent decides. "1e400" has 1 + 400 > 0 and gives HUGE_VAL;
    // "1e-400" has 1 - 400 < 0 and gives 0.
    if (result.ec == std::errc::result_out_of_range) {
        value = (significant && magnitude + exponent > 0) ? HUGE_VAL : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    // Applied last, so it also covers the out-of-range results: "-1e400" gives negative infinity
    // and "-0" gives negative zero.
    return negative ? -value : value;
}

}  // namespace platform
