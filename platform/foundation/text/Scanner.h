#pragma once
// A cursor over a text for small grammars (the application's own URLs). Before every scan the
// characters to be skipped (white space and newlines unless changed) are passed over. A scan
// that fails leaves the location where it was. Locations are byte offsets into the UTF-8 text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/text/CharacterSet.h"

namespace platform {

class Scanner {
public:
    explicit Scanner(std::string text);

    const std::string& string() const { return text_; }
    std::size_t scanLocation() const { return location_; }
    // Moves to `location` (clipped to the end, moved forward to a code point boundary).
    void setScanLocation(std::size_t location);
    // Nothing skips no characters.
    void setCharactersToBeSkipped(std::optional<CharacterSet> skipped);

    // Whether only skipped characters remain.
    bool isAtEnd() const;

    // Matches `token` ignoring case (Unicode full case folding); true and moved past it.
    bool scanString(std::string_view token);
    // Optional sign and ASCII digits; fails on no digits or a value beyond long long.
    std::optional<long long> scanInteger();
    // The characters up to the first one in `stop` (or the end); fails when that is none.
    std::optional<std::string> scanUpToCharacters(const CharacterSet& stop);
    // The text up to `token` (matched ignoring case) or the end; fails when that is none.
    std::optional<std::string> scanUpToString(std::string_view token);
    // The longest run of characters in `set`; fails when that is none.
    std::optional<std::string> scanCharacters(const CharacterSet& set);

private:
    std::size_t skipped(std::size_t from) const;

    std::string text_;
    std::size_t location_ = 0;
    std::optional<CharacterSet> skip_;
};

}  // namespace platform
