#pragma once
// The exchange document read in two parses of its text, neither of which holds the document's
// records as a tree:
// - scan() checks the whole text (valid JSON, within the bound on objects and links, the quit
//   looked at as it goes) and answers its outline: "calendars" and "resources" whole, and of
//   the "diagrams" array each diagram's own members and, of each of its objects, only
//   "inner_diagrams" (what the checks before any merge look at); every other element of the
//   object list is null, and neither the links nor other top members are kept. Beside the
//   outline, where in the text each diagram and its lists stand.
// - decodeDiagram() parses one diagram's text again and hands each element of its object list
//   and its link list to the caller as it is parsed (one record held at a time), answering the
//   diagram's own members without those lists.
// A member named twice counts where a tree would keep it: the last one. Both parses count the
// objects and links they meet and stop past the bound (PastTheBound) or at a quit
// (ParsingStopped); invalid JSON throws the parser's exception.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "exchange/LntJson.h"

namespace lntstream {

// Thrown when a quit stops a parse.
struct ParsingStopped {};
// Thrown at the first object or link past the bound.
struct PastTheBound {};

constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);

// Where one element of the "diagrams" array stands in the text: from its '{' to past its '}',
// and the starts (past the '[') of its last "objects" and "links" members when those are
// arrays (kNowhere otherwise).
struct DiagramSpan {
    std::size_t begin = 0, end = 0;
    std::size_t objectsAt = kNowhere, linksAt = kNowhere;
};

// What a parse is told: the bound on the objects and links it meets (over all its diagrams, so
// across decodeDiagram calls: `counted` carries on) and whether to go on.
struct Limits {
    std::uint64_t records = 0;
    std::function<bool()> keepGoing;
    std::uint64_t counted = 0;
};

// The outline of the document (see above), with a span for each element of the last top
// "diagrams" array (a span of begin == end for an element that is no object, which the outline
// holds as null).
lntjson::Json scan(std::string_view text, Limits& limits, std::vector<DiagramSpan>& spans);

// Parses the diagram at `span` of the same text: each element of its object list and of its link
// list is handed to `object` or `link` as it ends, in the text's order. Answers the diagram's
// members without "objects" and "links".
lntjson::Json decodeDiagram(std::string_view text, const DiagramSpan& span, Limits& limits,
                            const std::function<void(const lntjson::Json&)>& object,
                            const std::function<void(const lntjson::Json&)>& link);

}  // namespace lntstream
