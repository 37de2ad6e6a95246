#pragma once
// Percent escapes in URLs and their parts (UTF-8).
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/text/CharacterSet.h"

namespace platform {

// Escapes every byte of each code point not in `allowed` as %XX (upper-case hex). Bytes that
// are not valid UTF-8 are escaped one by one.
std::string percentEncode(std::string_view text, const CharacterSet& allowed);

// Replaces every %XX by its byte. Nothing when a "%" is not followed by two hex digits or the
// result is not valid UTF-8.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace platform
