#pragma once
// Text helpers over UTF-8 std::string.
//
// Units: positions and ranges handed to or returned by these functions are byte offsets
// into the UTF-8 text, except where a name says UTF16. Character counts that the
// application's rules speak of ("at most 14 characters", sizes from a text's length) are
// UTF-16 code units, as the platform the application was written for counts them: an emoji
// outside the Basic Multilingual Plane counts 2, a combining mark counts 1 on its own.
// Invalid UTF-8 bytes count as one unit each (they stand for U+FFFD).
//
// Case-insensitive operations use Unicode full case folding (ICU), so "Straße" equals
// "STRASSE" and "Ärger" equals "ärger". No normalisation is applied: a decomposed "A" +
// U+0308 is not equal to a composed "Ä".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/text/CharacterSet.h"

namespace platform {

inline constexpr std::string_view kNoBreakSpace = "\u00A0";

// An ASCII digit, whatever the locale.
inline bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// --- UTF-16 view --------------------------------------------------------------------------

std::size_t utf16Length(std::string_view utf8);
std::u16string toUTF16(std::string_view utf8);
// Lone surrogates become U+FFFD.
std::string fromUTF16(std::u16string_view utf16);
// The code points whose first UTF-16 unit lies in [location, location + length), so a range
// never splits a surrogate pair; a range past the end is clipped.
std::string substringUTF16(std::string_view utf8, std::size_t location, std::size_t length);
bool isValidUTF8(std::string_view bytes);
// Converting positions: the byte offset of the code point holding UTF-16 unit `units` (the end
// when past it; the start of a pair for its second half), and the UTF-16 offset of byte `bytes`
// (a byte inside a code point counts as its start).
std::size_t byteOffsetForUTF16(std::string_view utf8, std::size_t units);
std::size_t utf16OffsetForByte(std::string_view utf8, std::size_t bytes);

// --- Trimming, prefixes, replacing, splitting ----------------------------------------------

// Removes the code points of `set` from both ends.
std::string trim(std::string_view text, const CharacterSet& set);
inline std::string trimWhitespace(std::string_view text) {
    return trim(text, CharacterSet::whitespace());
}
inline std::string trimWhitespaceAndNewlines(std::string_view text) {
    return trim(text, CharacterSet::whitespaceAndNewlines());
}

bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);

// Every occurrence of `target` (left to right, not overlapping); an empty target changes nothing.
std::string replaceAll(std::string_view text, std::string_view target, std::string_view replacement);
// Pieces between separators; "a::b" by ":" gives "a", "", "b"; an empty text gives one "".
std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string join(const std::vector<std::string>& pieces, std::string_view separator);

// Whether the text begins with a letter of a script that has no capital letters (Han, kana,
// Hangul, Arabic, ...): a name written so takes no Western initials.
bool startsWithUncasedLetter(std::string_view text);

std::string lowercase(std::string_view text);  // Unicode, root locale
std::string uppercase(std::string_view text);

// --- Case-insensitive comparison and search (full case folding) ----------------------------

std::string foldCase(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
// Order of the folded texts by code point: negative, 0 or positive.
int compareIgnoringCase(std::string_view a, std::string_view b);

struct ByteRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const ByteRange&) const = default;
};
// First match of `needle` in `haystack` at or after byte `from`; a match starts and ends on
// code point boundaries of the haystack. An empty needle finds nothing.
std::optional<ByteRange> findIgnoringCase(std::string_view haystack, std::string_view needle,
                                          std::size_t from = 0);
inline bool containsIgnoringCase(std::string_view haystack, std::string_view needle) {
    return findIgnoringCase(haystack, needle).has_value();
}
// When `text` starts with `prefix` ignoring case: how many bytes of `text` the match takes.
std::optional<std::size_t> prefixLengthIgnoringCase(std::string_view text, std::string_view prefix);

// --- Numbers from text, as the platform's intValue / doubleValue ---------------------------
// Leading white space and newlines are skipped, then an optional sign and digits are read up
// to the first other character; no digits gives 0. Out of range clamps to the type's limit
// (doubles: +-HUGE_VAL).
int intValue(std::string_view text);
long long integerValue(std::string_view text);
double doubleValue(std::string_view text);

}  // namespace platform
