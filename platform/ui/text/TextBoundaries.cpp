/*
 * Cuts the text into consecutive segments with an ICU break iterator and answers each query by
 * scanning that list from the front. Nothing is cached, so every call segments the whole text
 * again and its cost grows with the text's length. Positions at or past the last boundary fall
 * back to the text's size or to the last segment, as each query needs.
 */
#include "platform/ui/text/TextBoundaries.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform::ui::text {
namespace {

struct Segment {
    std::size_t start, end;
    bool word;
};

// All segments of the text for one kind of iterator. UText over UTF-8 makes ICU's indices
// byte offsets. Invalid bytes are their own segments (ICU treats them as U+FFFD).
std::vector<Segment> segments(std::string_view text, UBreakIteratorType type) {
    std::vector<Segment> out;
    if (text.empty()) return out;
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    UBreakIterator* bi = ubrk_open(type, "", nullptr, 0, &status);
    if (U_SUCCESS(status)) ubrk_setUText(bi, ut, &status);
    // ICU functions do nothing once the status holds a failure, so this one check covers opening
    // the text, opening the iterator and joining them.
    if (U_FAILURE(status)) {
        if (bi != nullptr) ubrk_close(bi);
        utext_close(ut);
        // Without ICU's answer every byte stands alone: never wrong, only coarse.
        for (std::size_t i = 0; i < text.size(); ++i) out.push_back({i, i + 1, true});
        return out;
    }
    int32_t start = ubrk_first(bi);
    // Each pair of neighbouring boundaries makes one segment: "ab cd" has word boundaries 0, 2, 3,
    // 5, giving [0, 2), the space [2, 3) and [3, 5).
    for (int32_t end = ubrk_next(bi); end != UBRK_DONE; start = end, end = ubrk_next(bi)) {
        // The rule status describes the segment that ends at the current boundary, so it must be
        // read before the next ubrk_next. Character segments all count as words.
        bool word = type != UBRK_WORD || ubrk_getRuleStatus(bi) != UBRK_WORD_NONE;
        out.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(end), word});
    }
    ubrk_close(bi);
    utext_close(ut);
    return out;
}

}  // namespace

std::size_t nextCharacter(std::string_view text, std::size_t pos) {
    for (const Segment& s : segments(text, UBRK_CHARACTER))
        if (s.end > pos) return s.end;
    return text.size();
}

std::size_t previousCharacter(std::string_view text, std::size_t pos) {
    std::size_t best = 0;
    for (const Segment& s : segments(text, UBRK_CHARACTER)) {
        if (s.start >= pos) break;
        best = s.start;
    }
    return best;
}

std::size_t characterStart(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return text.size();
    for (const Segment& s : segments(text, UBRK_CHARACTER))
        if (s.end > pos) return s.start;
    return text.size();
}

// Inside a word this is that word's own end; in "ab cd", 1 gives 2, while 2 gives 5.
std::size_t nextWordEnd(std::string_view text, std::size_t pos) {
    for (const Segment& s : segments(text, UBRK_WORD))
        if (s.word && s.end > pos) return s.end;
    return text.size();
}

// From inside a word this goes to its start: in "ab cd", 4 gives 3, and 3 gives 0.
std::size_t previousWordStart(std::string_view text, std::size_t pos) {
    std::size_t best = 0;
    for (const Segment& s : segments(text, UBRK_WORD)) {
        if (s.start >= pos) break;
        if (s.word) best = s.start;
    }
    return best;
}

std::pair<std::size_t, std::size_t> wordAt(std::string_view text, std::size_t pos) {
    auto all = segments(text, UBRK_WORD);
    const Segment* hit = nullptr;
    for (const Segment& s : all) {
        if (s.start <= pos && pos < s.end) {
            hit = &s;
            break;
        }
    }
    // Just after a word (a double click at its end) takes that word.
    for (const Segment& s : all)
        if (s.word && s.end == pos && (hit == nullptr || !hit->word)) hit = &s;
    // Reached at the end of text that is empty or does not end in a word: an empty range there.
    if (hit == nullptr) return {text.size(), text.size()};
    return {hit->start, hit->end};
}

std::size_t characterCount(std::string_view text) { return segments(text, UBRK_CHARACTER).size(); }

}  // namespace platform::ui::text
