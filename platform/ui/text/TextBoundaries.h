#pragma once
// Character (grapheme cluster) and word boundaries of UTF-8 text through ICU's break
// iterators, in byte offsets: a caret never lands inside a combined character, an emoji
// sequence or a flag, and word moves skip spaces and punctuation as editors do.
#include <cstddef>
#include <string_view>
#include <utility>

namespace platform::ui::text {

// The boundary after / before `pos` (the end / 0 at the edges).
std::size_t nextCharacter(std::string_view text, std::size_t pos);
std::size_t previousCharacter(std::string_view text, std::size_t pos);
// `pos` moved back to the grapheme boundary at or before it.
std::size_t characterStart(std::string_view text, std::size_t pos);
// The end of the next word after `pos`, the start of the word before it.
std::size_t nextWordEnd(std::string_view text, std::size_t pos);
std::size_t previousWordStart(std::string_view text, std::size_t pos);
// The word at `pos` (or the run of spaces or punctuation there), as [start, end).
std::pair<std::size_t, std::size_t> wordAt(std::string_view text, std::size_t pos);
// Graphemes in the text.
std::size_t characterCount(std::string_view text);

}  // namespace platform::ui::text
