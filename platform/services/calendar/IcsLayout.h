#pragma once
// The layout of a calendar file's text, found from its lines alone, before any of it is
// parsed: where each top-level component lies, which of them are the store's own items, and
// whether the text is one whole calendar at all. Rules that hold:
// - A whole calendar is one VCALENDAR (blank lines and a byte-order mark around it allowed)
//   whose BEGIN and END lines pair up by name, nested at most kMaxNesting deep, without NUL.
//   Anything else is refused with the reason, and nothing of it reaches libical, which
//   recurses per level of nesting (and once per component when it counts errors).
// - Only the store's own items (events and to-dos carrying its calendar property directly)
//   are parsed further, at most kMaxOwnItems of them; every other component (another
//   program's, time zones, ...) stays text, copied unchanged when the file is written. So
//   what the store keeps of a file is bounded by its own items, not by the file.
// - The scan is one pass over the bytes and keeps, apart from the own items and the time
//   zones, nothing per line or component.
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform::services::ics {

// Components within components: a calendar, an event, an alarm in it, and room for what
// other programs nest (locations in alarms, time zone rules).
inline constexpr std::size_t kMaxNesting = 16;
// Items of the store's own in one file: far more than a life of posted runs.
inline constexpr std::size_t kMaxOwnItems = 100'000;

// The property that marks an item as the store's own (its value names the item's calendar).
inline constexpr std::string_view kOwnProperty = "X-PLENVIO-CALENDAR";

struct Piece {
    std::size_t begin = 0, end = 0;  // bytes of the component, its last line break included
    std::string id;  // a time zone's TZID; for an own item, its UID once parsed
};

struct Layout {
    std::vector<Piece> own;        // the store's own events and to-dos, in file order
    std::vector<Piece> timeZones;  // VTIMEZONE components (own items may refer to them)
    std::size_t calendarEnd = 0;   // where the END:VCALENDAR line starts: new items go there
    std::string error;             // why the text is not a whole calendar; empty when it is
    bool tooManyOwn = false;       // refused for the count of own items, not for its form
};

Layout scan(std::string_view text);

// The text of an empty calendar, as the store starts a file.
std::string emptyCalendarText();

// The TZID parameters the pieces of `text` use.
std::set<std::string> timeZonesUsed(std::string_view text, const std::vector<Piece>& pieces);

}  // namespace platform::services::ics
