/*
 * Reads tokens from a text by moving a byte cursor. A scan first computes the place behind the
 * characters to be skipped, works on a local index from there, and stores location_ only on
 * success; that is what leaves the cursor alone after a failure.
 */
#include "platform/foundation/text/Scanner.h"

#include <climits>

#include "platform/foundation/text/Strings.h"
#include "platform/foundation/text/Utf8.h"

namespace platform {

Scanner::Scanner(std::string text) : text_(std::move(text)), skip_(CharacterSet::whitespaceAndNewlines()) {}

// Continuation bytes have the top bits 10 and are stepped over: location 1 in "é" becomes 2.
void Scanner::setScanLocation(std::size_t location) {
    location_ = std::min(location, text_.size());
    while (location_ < text_.size() && (static_cast<unsigned char>(text_[location_]) & 0xC0) == 0x80) ++location_;
}

void Scanner::setCharactersToBeSkipped(std::optional<CharacterSet> skipped) { skip_ = std::move(skipped); }

// Gives the first position at or after from that is not skipped, without moving the cursor, so
// isAtEnd() can use it too.
std::size_t Scanner::skipped(std::size_t from) const {
    if (!skip_) return from;
    while (from < text_.size()) {
        const auto cp = utf8::decode(text_, from);
        if (!skip_->contains(cp.value)) break;
        from += cp.length;
    }
    return from;
}

bool Scanner::isAtEnd() const { return skipped(location_) >= text_.size(); }

bool Scanner::scanString(std::string_view token) {
    const std::size_t at = skipped(location_);
    const auto length = prefixLengthIgnoringCase(std::string_view(text_).substr(at), token);
    // An empty token would match anywhere without moving, so it counts as a failure.
    if (!length || token.empty()) return false;
    location_ = at + *length;
    return true;
}

std::optional<long long> Scanner::scanInteger() {
    std::size_t i = skipped(location_);
    bool negative = false;
    if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) negative = text_[i++] == '-';
    // A negative number may be one larger in magnitude, since LLONG_MIN is -9223372036854775808.
    const unsigned long long limit = negative ? 1ULL + LLONG_MAX : static_cast<unsigned long long>(LLONG_MAX);
    unsigned long long magnitude = 0;
    const std::size_t digitsBegin = i;
    for (; i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; ++i) {
        const unsigned digit = static_cast<unsigned>(text_[i] - '0');
        // Tests magnitude * 10 + digit > limit without computing it, as the product could wrap.
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (i == digitsBegin) return std::nullopt;
    location_ = i;
    if (!negative) return static_cast<long long>(magnitude);
    // The magnitude of LLONG_MIN does not fit long long, so it cannot be negated after a cast.
    return magnitude == 1ULL + LLONG_MAX ? LLONG_MIN : -static_cast<long long>(magnitude);
}

// Skipping comes first, even over characters in stop: with the default skip set and newline as
// stop, "\nabc\n" yields "abc".
std::optional<std::string> Scanner::scanUpToCharacters(const CharacterSet& stop) {
    const std::size_t begin = skipped(location_);
    std::size_t i = begin;
    while (i < text_.size()) {
        const auto cp = utf8::decode(text_, i);
        if (stop.contains(cp.value)) break;
        i += cp.length;
    }
    if (i == begin) return std::nullopt;
    location_ = i;
    return text_.substr(begin, i - begin);
}

std::optional<std::string> Scanner::scanUpToString(std::string_view token) {
    const std::size_t begin = skipped(location_);
    if (begin >= text_.size()) return std::nullopt;
    std::size_t end = text_.size();
    // An empty token is never found, so the rest of the text is returned.
    if (const auto hit = findIgnoringCase(text_, token, begin)) end = hit->location;
    if (end == begin) return std::nullopt;
    location_ = end;
    return text_.substr(begin, end - begin);
}

std::optional<std::string> Scanner::scanCharacters(const CharacterSet& set) {
    const std::size_t begin = skipped(location_);
    std::size_t i = begin;
    while (i < text_.size()) {
        const auto cp = utf8::decode(text_, i);
        if (!set.contains(cp.value)) break;
        i += cp.length;
    }
    if (i == begin) return std::nullopt;
    location_ = i;
    return text_.substr(begin, i - begin);
}

}  // namespace platform
