#pragma once
// File names made from user text (a diagram's name, say) become one safe path component.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The name used when nothing of the user's text is left.
inline constexpr const char* kSafeFileNameFallback = "diagram";

// One path component from user text: path separators ('/', '\\') become '-', control
// characters and invalid UTF-8 are dropped, leading dots and spaces and trailing dots and
// spaces are trimmed (so ".", ".." and hidden names cannot come out), and the result is cut
// to at most `maxBytes` bytes on a UTF-8 boundary. Empty results give "diagram".
std::string safeFileName(std::string_view userText, std::size_t maxBytes = 200);

// A file name "stem.extension" not yet taken in `folder`: the first free one of
// "stem.ext", "stem 2.ext", "stem 3.ext", ... `stem` is made safe first; `extension` is
// without the dot and may be empty.
std::string uniqueFileName(const std::string& folder, std::string_view stem,
                           std::string_view extension);

}  // namespace platform
