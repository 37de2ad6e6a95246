#pragma once
// The exchange document read in two parses of its text, neither of which holds the document as
// a tree:
// - scan() checks the whole text (valid JSON, within the bound on objects and links and the bound
//   on each value read whole, the quit looked at as it goes) and keeps only its outline: where the
//   last "diagrams" array, each of its diagrams with their lists, the last "calendars" array and
//   the lists of the last "resources" object stand, how many elements each holds, and what the
//   checks before any merge read (each diagram's "id", and the drill-down each object of its
//   object list names in "inner_diagrams"). Nothing else is built.
// - decodeDiagram() parses one diagram's text again and hands each element of its object list
//   and its link list to the caller as it is parsed (one record held at a time), answering the
//   diagram's own members without those lists; forEachElement() does the same for a list of
//   calendars or registry records.
// A member named twice counts where a tree would keep it: the last one. Both parses count the
// objects and links they meet and stop past the bound (PastTheBound) or at a quit
// (ParsingStopped); invalid JSON throws the parser's exception. Each value the second parse reads
// whole (a record, a calendar, a registry record, a diagram's own members) is measured as it is
// built, and the first measures it the same way without building it: one past `Limits::valueBytes`
// stops either (TooLarge), so the first refuses what the second would hold.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/LntJson.h"
#include "exchange/LntJsonReader.h"

namespace lntstream {

// Thrown when a quit stops a parse.
struct ParsingStopped {};
// Thrown at the first object or link past the bound.
struct PastTheBound {};
// Thrown at a value read whole that takes more than its bound.
using TooLarge = LntJsonReader::TooLarge;

constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);

// Where one element of the "diagrams" array stands in the text: from its '{' to past its '}',
// and the starts (past the '[') of its last "objects" and "links" members when those are
// arrays (kNowhere otherwise); with what the checks read of it: its last "id" when that is a
// text, and for each object of its object list that names a drill-down (the first element of
// its last "inner_diagrams", when that is an array whose first element is a text) that name,
// in the list's order. An element that is no object has begin == end and nothing else.
struct DiagramSpan {
    std::size_t begin = 0, end = 0;
    std::size_t objectsAt = kNowhere, linksAt = kNowhere;
    std::optional<std::string> id;
    std::vector<std::string> innerDiagrams;
};

// An array of the document: its start (past the '['), kNowhere when the member is missing or no
// array, and how many elements it holds.
struct ListAt {
    std::size_t at = kNowhere;
    std::size_t elements = 0;
};

struct Outline {
    bool isObject = false;     // the document is an object
    bool hasDiagrams = false;  // its last "diagrams" member is an array
    std::size_t diagrams = 0;  // the elements of that array
    std::vector<DiagramSpan> spans;  // the first of them, up to Limits::spans
    ListAt calendars;
    bool hasResources = false;  // the last "resources" member is an object
    ListAt locations, materials, workResources;  // its last "location_resources", ... members
};

// What a parse is told: the bound on the objects and links it meets (over all its diagrams, so
// across decodeDiagram calls: `counted` carries on), the bound on one value read whole, how
// many diagrams the outline keeps at most (the others are only counted), and whether to go on.
struct Limits {
    std::uint64_t records = 0;
    std::function<bool()> keepGoing;
    std::uint64_t counted = 0;
    std::uint64_t valueBytes = std::numeric_limits<std::uint64_t>::max();
    std::size_t spans = std::numeric_limits<std::size_t>::max();
};

// The outline of the document (see above).
Outline scan(std::string_view text, Limits& limits);

// Parses the diagram at `span` of the same text: each element of its object list and of its link
// list is handed to `object` or `link` as it ends, in the text's order. Answers the diagram's
// members without "objects" and "links".
lntjson::Json decodeDiagram(std::string_view text, const DiagramSpan& span, Limits& limits,
                            const std::function<void(const lntjson::Json&)>& object,
                            const std::function<void(const lntjson::Json&)>& link);

// Parses the array that starts at `list` of the same text, handing each element to `each` as it
// ends (not counted against the bound on objects and links).
void forEachElement(std::string_view text, const ListAt& list, Limits& limits,
                    const std::function<void(const lntjson::Json&)>& each);

}  // namespace lntstream
