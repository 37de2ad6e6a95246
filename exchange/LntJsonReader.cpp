// The in-place JSON reader of the exchange document (see LntJsonReader.h). Each rule of the text
// is the one nlohmann-json's lexer applies, in the same order, so that a text is refused by
// both or neither; containers are walked with a stack of their own, so that no nesting runs the
// reader out of its call stack.
#include "exchange/LntJsonReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace lntjsonreader {

using lntjson::Json;

// How often the reader calls its look-out, in values.
constexpr std::uint64_t kValuesBetweenLooks = 4096;

// The bytes a string holds as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> plainBytes() {
    // Value-initialised, so control characters, the quote, the backslash and the bytes from 0x80
    // up stay false unless the loop sets them.
    std::array<bool, 256> plain{};
    // 0x7F is within the range, as JSON bars only the control characters below 0x20. The
    // eight-byte test in plainRun() has to accept the same bytes as this table.
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}
constexpr std::array<bool, 256> kPlain = plainBytes();

// Where char is signed, a byte past ASCII is negative and would index before the table without the
// cast.
bool isPlain(char c) { return kPlain[static_cast<unsigned char>(c)]; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which escape() has checked by then.
// For example 0x20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp <= 0x7FF) {
        out += static_cast<char>(0xC0u | (cp >> 6u));
        out += static_cast<char>(0x80u | (cp & 0x3Fu));
    } else if (cp <= 0xFFFF) {
        out += static_cast<char>(0xE0u | (cp >> 12u));
        out += static_cast<char>(0x80u | ((cp >> 6u) & 0x3Fu));
        out += static_cast<char>(0x80u | (cp & 0x3Fu));
    } else {
        out += static_cast<char>(0xF0u | (cp >> 18u));
        out += static_cast<char>(0x80u | ((cp >> 12u) & 0x3Fu));
        out += static_cast<char>(0x80u | ((cp >> 6u) & 0x3Fu));
        out += static_cast<char>(0x80u | (cp & 0x3Fu));
    }
}

// A number of fewer places before its point (exponent counted) is below 10^308, so finite.
constexpr std::int64_t kSurelyFinitePlaces = 308;

// A number with a fraction or an exponent, or an integer past 64 bits, as strtod reads it in the
// "C" locale (whatever locale the program runs in).
double decimal(const char* from, const char* to) {
    // Made at the first call and kept for all later ones. Under a locale with a decimal comma,
    // strtod would stop at the '.' and lose the fraction.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // strtod needs a NUL after the digits, which a number in the middle of the document does not
    // have, hence the copy.
    const std::string digits(from, to);
    return strtod_l(digits.c_str(), nullptr, c);
}

}  // namespace lntjsonreader

namespace ljr = lntjsonreader;
using lntjson::Json;

const char* LntJsonReader::plainRun(const char* from, const char* end) {
    // Eight bytes at a time while none of them ends the run: no byte below 0x20 or past 0x7F,
    // none a quote or a backslash.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    // Taking 1 from a zero byte borrows and sets its high bit, and ~v drops bytes whose high bit
    // was set before. The borrow can also mark the byte above a zero one, so the result tells
    // whether a zero byte exists, not exactly where.
    const auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    while (end - from >= 8) {
        std::uint64_t v;
        // The run may start at any address, so the bytes are copied rather than read through a
        // cast pointer.
        std::memcpy(&v, from, 8);
        // XOR with a repeated character turns each byte equal to it into zero, which hasZero
        // finds. The middle term finds control characters: 0x0A - 0x20 wraps to 0xEA, whose high
        // bit is set while that of 0x0A is not.
        const std::uint64_t stops = (v & kHighs) | ((v - 0x20 * kOnes) & ~v & kHighs) | hasZero(v ^ ('"' * kOnes)) |
                                    hasZero(v ^ ('\\' * kOnes));
        // Some byte of these eight ends the run; the byte loop below finds which, and also takes a
        // tail shorter than eight.
        if (stops != 0) break;
        from += 8;
    }
    while (from < end && ljr::isPlain(*from)) ++from;
    return from;
}

// The text is not copied: it must outlive the reader and the names read from it. `from` must not
// lie past its end.
LntJsonReader::LntJsonReader(std::string_view text, std::size_t from, std::function<void()> look)
    : begin_(text.data()), p_(text.data() + from), end_(text.data() + text.size()), look_(std::move(look)) {}

// The place reported is wherever p_ stands, so the checks that fail before moving it, as in
// literal(), name the start of what they refuse.
void LntJsonReader::fail() const { throw NotJson{position()}; }

void LntJsonReader::spaces() {
    while (p_ < end_ && ljr::isSpace(*p_)) ++p_;
}

void LntJsonReader::tick() {
    // Values are counted, not bytes or member names, so one very long string passes without a
    // look. What look_ throws leaves through the reader's methods.
    if (++values_ % ljr::kValuesBetweenLooks == 0 && look_) look_();
}

void LntJsonReader::skipByteOrderMark() {
    if (p_ == end_ || static_cast<unsigned char>(*p_) != 0xEF) return;
    if (end_ - p_ < 3 || static_cast<unsigned char>(p_[1]) != 0xBB || static_cast<unsigned char>(p_[2]) != 0xBF) fail();
    p_ += 3;
}

// The byte is only looked at, not taken. A 't', 'f' or 'n' promises no more than its first letter;
// literal() checks the rest.
char LntJsonReader::next() {
    spaces();
    if (p_ == end_) fail();
    const char c = *p_;
    switch (c) {
        case '{':
        case '[':
        case '"':
        case 't':
        case 'f':
        case 'n':
        case '-':
            return c;
        default:
            if (ljr::isDigit(c)) return c;
            fail();
    }
}

void LntJsonReader::enter(Measure* measure) {
    const bool isObject = *p_ == '{';
    ++p_;
    // One flag serves all depths: member() or element() clears the outer container's before its
    // item is read, and a nested container walked to its end leaves it cleared. value() keeps its
    // own state and does not touch it.
    fresh_ = true;
    tick();
    if (measure != nullptr) measure->add(kValueBytes + (isObject ? kObjectBytes : kArrayBytes));
}

std::string_view LntJsonReader::readName() {
    spaces();
    if (p_ == end_ || *p_ != '"') fail();
    ++p_;
    const char* from = p_;
    p_ = plainRun(p_, end_);
    std::string_view read;
    // A name without escapes or bytes past ASCII is answered as a view of the text itself, with no
    // copy.
    if (p_ < end_ && *p_ == '"') {
        read = std::string_view(from, static_cast<std::size_t>(p_ - from));
        ++p_;
    } else {
        // The plain part already passed is kept, and scanString() appends the rest. The view is
        // taken only afterwards, since appending may move the buffer.
        scratch_.assign(from, p_);
        scanString<true>(&scratch_);
        read = scratch_;
    }
    spaces();
    if (p_ == end_ || *p_ != ':') fail();
    ++p_;
    return read;
}

// Makes the same checks as readName(), so a name is refused whether its object is built or passed
// over.
void LntJsonReader::passName() {
    spaces();
    if (p_ == end_ || *p_ != '"') fail();
    ++p_;
    scanString<false>(nullptr);
    spaces();
    if (p_ == end_ || *p_ != ':') fail();
    ++p_;
}

bool LntJsonReader::member(std::string_view& name) {
    spaces();
    if (p_ == end_) fail();
    // Only before the first item may '}' follow without a value. After a ',' readName() demands a
    // quote, so {"a":1,} is refused at the '}'.
    if (fresh_) {
        fresh_ = false;
        if (*p_ == '}') {
            ++p_;
            return false;
        }
    } else if (*p_ == ',') {
        ++p_;
    } else if (*p_ == '}') {
        ++p_;
        return false;
    } else {
        fail();
    }
    name = readName();
    return true;
}

bool LntJsonReader::element() {
    spaces();
    if (p_ == end_) fail();
    if (fresh_) {
        fresh_ = false;
        // Any other byte counts as the start of an element, and next() judges it when the element
        // is read. That is also what refuses the ']' in [1,].
        if (*p_ != ']') return true;
        ++p_;
        return false;
    }
    if (*p_ == ',') {
        ++p_;
        return true;
    }
    if (*p_ != ']') fail();
    ++p_;
    return false;
}

void LntJsonReader::skip(Measure* measure) { value<false>(nullptr, measure); }

Json LntJsonReader::build(Measure* measure) {
    Json out;
    value<true>(&out, measure);
    return out;
}

std::string_view LntJsonReader::string(Measure* measure) {
    if (next() != '"') fail();
    ++p_;
    tick();
    if (measure != nullptr) measure->add(kValueBytes + kStringBytes);
    // scanString() appends, so what an earlier name or string left here has to go first.
    scratch_.clear();
    scanString<true>(&scratch_);
    return scratch_;
}

void LntJsonReader::end() {
    spaces();
    if (p_ != end_ && *p_ != '\0') fail();
}

template <bool kDecode>
void LntJsonReader::scanString(std::string* out) {
    // Starts past the opening quote and ends past the closing one. Each turn takes a plain run and
    // then the one thing that stopped it: the end quote, an escape or a multi-byte character.
    for (;;) {
        const char* run = p_;
        p_ = plainRun(p_, end_);
        if constexpr (kDecode) out->append(run, p_);
        if (p_ == end_) fail();
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            ++p_;
            return;
        }
        if (c == '\\') {
            escape<kDecode>(out);
        } else if (c < 0x20) {
            fail();
        } else {
            multiByte<kDecode>(out);
        }
    }
}

unsigned LntJsonReader::hexQuad() {
    if (end_ - p_ < 4) fail();
    unsigned cp = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = ljr::hexValue(*p_);
        if (digit < 0) fail();
        cp = cp * 16 + static_cast<unsigned>(digit);
        ++p_;
    }
    return cp;
}

template <bool kDecode>
void LntJsonReader::escape(std::string* out) {
    ++p_;
    if (p_ == end_) fail();
    char c = *p_++;
    switch (c) {
        case '"':
        // These three stand for themselves, so c is kept as read and appended below.
        case '\\':
        case '/':
            break;
        case 'b': c = '\b'; break;
        case 'f': c = '\f'; break;
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case 'u': {
            unsigned cp = hexQuad();
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                // A high surrogate takes the low one that must follow it.
                if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') fail();
                p_ += 2;
                const unsigned low = hexQuad();
                if (low < 0xDC00 || low > 0xDFFF) fail();
                // The constant is (0xD800 << 10) + 0xDC00 - 0x10000, which takes off both
                // surrogate bases and adds the 0x10000 offset in one step: D83D DE00 gives
                // 0x1F600.
                cp = (cp << 10u) + low - 0x35FDC00u;
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                // A low surrogate with no high one before it stands for no character and has no
                // valid UTF-8 form.
                fail();
            }
            if constexpr (kDecode) ljr::appendUtf8(*out, cp);
            return;
        }
        default:
            fail();
    }
    if constexpr (kDecode) *out += c;
}

template <bool kDecode>
void LntJsonReader::multiByte(std::string* out) {
    // Well-formed UTF-8 only: the first byte gives the length and the range of the second.
    const auto first = static_cast<unsigned char>(*p_);
    int more = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        more = 1;
    } else if (first == 0xE0) {
        more = 2;
        // A lower second byte would spell a character that fits in two bytes; the 0x90 after 0xF0
        // does the same for three.
        low = 0xA0;
    } else if ((first >= 0xE1 && first <= 0xEC) || first == 0xEE || first == 0xEF) {
        more = 2;
    } else if (first == 0xED) {
        more = 2;
        // From 0xA0 on, the second byte would encode a surrogate.
        high = 0x9F;
    } else if (first == 0xF0) {
        more = 3;
        low = 0x90;
    } else if (first >= 0xF1 && first <= 0xF3) {
        more = 3;
    } else if (first == 0xF4) {
        more = 3;
        // Anything higher would pass 0x10FFFF, the last code point.
        high = 0x8F;
    } else {
        fail();
    }
    const char* from = p_;
    ++p_;
    for (int i = 0; i < more; ++i) {
        if (p_ == end_) fail();
        const auto c = static_cast<unsigned char>(*p_);
        if (c < (i == 0 ? low : 0x80) || c > (i == 0 ? high : 0xBF)) fail();
        ++p_;
    }
    if constexpr (kDecode) out->append(from, p_);
}

template <bool kBuild>
void LntJsonReader::scanNumber(Json* out) {
    const char* from = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) fail();
    // A leading zero stands alone: in [012] the number ends after the 0, and the walk then refuses
    // the 1, which is neither ',' nor ']'.
    if (*p_ == '0') {
        ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
        while (p_ < end_ && ljr::isDigit(*p_)) ++p_;
    } else {
        fail();
    }
    const char* integerEnd = p_;
    bool integer = true;
    if (p_ < end_ && *p_ == '.') {
        integer = false;
        ++p_;
        if (p_ == end_ || !ljr::isDigit(*p_)) fail();
        while (p_ < end_ && ljr::isDigit(*p_)) ++p_;
    }
    std::int64_t exponent = 0;
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        integer = false;
        ++p_;
        const bool below = p_ < end_ && *p_ == '-';
        if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
        if (p_ == end_ || !ljr::isDigit(*p_)) fail();
        // The cap keeps a long exponent from overflowing; it is far above 308, so such a number
        // still goes to the strtod check below.
        for (; p_ < end_ && ljr::isDigit(*p_); ++p_) exponent = std::min<std::int64_t>(exponent * 10 + (*p_ - '0'), 1 << 20);
        if (below) exponent = -exponent;
    }
    // The parser refuses a number that reads as infinite: one of more than 308 places is read to
    // see (one of fewer is below the largest double).
    const std::int64_t places = (integerEnd - from) - (negative ? 1 : 0) + exponent;
    // "12.5e3" has 2 + 3 = 5 places and needs no reading; "1e400" has 401, reads as infinite and
    // is refused. This stands outside the kBuild branch so that skip() refuses the same numbers as
    // build().
    if (places > ljr::kSurelyFinitePlaces && !std::isfinite(ljr::decimal(from, p_))) fail();
    if constexpr (kBuild) {
        if (integer) {
            // An integer that fits: unsigned, or signed when negative (down to -2^63).
            std::uint64_t v = 0;
            bool fits = true;
            for (const char* d = from + (negative ? 1 : 0); d < integerEnd && fits; ++d) {
                const auto digit = static_cast<std::uint64_t>(*d - '0');
                // Tested before multiplying: with 1844674407370955161 read so far, a final 5 just
                // fits in 64 bits and a 6 does not. Once it fails, v is not used and the number
                // becomes a double.
                fits = v <= (std::numeric_limits<std::uint64_t>::max() - digit) / 10;
                v = v * 10 + digit;
            }
            if (fits && !negative) {
                *out = Json(v);
                return;
            }
            // A magnitude of exactly 2^63 is allowed, as its negation is the smallest signed
            // value. The subtraction is unsigned, so it wraps instead of overflowing.
            if (fits && v <= std::uint64_t{1} << 63) {
                *out = Json(static_cast<std::int64_t>(std::uint64_t{0} - v));
                return;
            }
        }
        *out = Json(ljr::decimal(from, p_));
    }
}

void LntJsonReader::literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) fail();
    p_ += word.size();
}

template <bool kBuild>
void LntJsonReader::value(Json* out, Measure* measure) {
    // The value is finished when the open containers are back to this count; a plain value opens
    // none and returns at once.
    const std::size_t base = objects_.size();
    Json* target = out;
    for (;;) {
        // One value, into `target` when building.
        const char c = next();
        tick();
        bool opened = false;
        switch (c) {
            case '{':
            case '[': {
                const bool isObject = c == '{';
                ++p_;
                // Measured before the container is made, so one past the bound is refused without
                // being built.
                if (measure != nullptr) measure->add(kValueBytes + (isObject ? kObjectBytes : kArrayBytes));
                if constexpr (kBuild) {
                    *target = isObject ? Json::object() : Json::array();
                    stack_.push_back(target);
                }
                objects_.push_back(isObject);
                opened = true;
                break;
            }
            case '"':
                ++p_;
                if (measure != nullptr) measure->add(kValueBytes + kStringBytes);
                if constexpr (kBuild) {
                    *target = Json::string_t();
                    // Decoded straight into the string the value holds, which saves a copy through
                    // scratch_.
                    scanString<true>(target->get_ptr<Json::string_t*>());
                } else {
                    scanString<false>(nullptr);
                }
                break;
            case 't':
                literal("true");
                if (measure != nullptr) measure->add(kValueBytes);
                if constexpr (kBuild) *target = true;
                break;
            case 'f':
                literal("false");
                if (measure != nullptr) measure->add(kValueBytes);
                if constexpr (kBuild) *target = false;
                break;
            case 'n':
                literal("null");
                if (measure != nullptr) measure->add(kValueBytes);
                if constexpr (kBuild) *target = nullptr;
                break;
            default:
                if (measure != nullptr) measure->add(kValueBytes);
                scanNumber<kBuild>(target);
                break;
        }
        // Where the next value goes: the containers that end here are closed.
        bool first = opened;
        // One value may end several containers: after the 1 in [[1]], the first ']' closes the
        // inner array, the second the outer, and the next turn returns.
        for (;;) {
            if (objects_.size() == base) return;
            const bool isObject = objects_.back();
            const char closer = isObject ? '}' : ']';
            spaces();
            if (p_ == end_) fail();
            if (first) {
                // Just opened: empty, or its first item follows.
                first = false;
                // The byte is left in place, as it begins the first item; a stray ',' here is
                // refused by the read of that item.
                if (*p_ != closer) break;
            } else if (*p_ == ',') {
                ++p_;
                break;
            } else if (*p_ != closer) {
                fail();
            }
            ++p_;
            objects_.pop_back();
            if constexpr (kBuild) stack_.pop_back();
        }
        // The next item of the innermost open container.
        if (objects_.back()) {
            if constexpr (kBuild) {
                // A name met again answers the value already there, which the next assignment
                // replaces, so the last one counts.
                target = &(*stack_.back())[std::string(readName())];
            } else {
                passName();
            }
            // A repeated name is measured each time, as the passing walk keeps no names to
            // compare; both walks thus reach the same sum.
            if (measure != nullptr) measure->add(kMemberBytes);
        } else if constexpr (kBuild) {
            auto& elements = stack_.back()->get_ref<Json::array_t&>();
            // Growing the array may move its elements, but no pointer in stack_ points at them
            // then: the array is the innermost open container, and its earlier elements are
            // closed.
            elements.emplace_back();
            target = &elements.back();
        }
    }
}
