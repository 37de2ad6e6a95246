#pragma once
// The layout of a calendar file's text, found from its lines alone, before any of it is
// parsed: where each top-level component lies, which of them are the store's own items, and
// whether the text is a calendar at all. Rules that hold:
// - Lines are split as libical splits them: at each line feed (a carriage return anywhere in
//   those lines is dropped), and after the text's last line feed at each carriage return
//   (a file with carriage returns alone). An END line closes the innermost open component
//   whatever name it gives, as in libical; lines outside any component are passed over.
// - The text is a calendar when it holds at least one VCALENDAR, every component it begins
//   ends, components nest at most kMaxNesting deep, and it holds no NUL. A text whose last
//   line, without its line break, would close a calendar under another name (a write cut
//   inside "END:VCALENDAR") has not ended yet. Anything else is refused with the reason, and
//   nothing of it reaches libical, which recurses per level of nesting.
// - Only the store's own items (events and to-dos of a VCALENDAR carrying its calendar
//   property directly) are parsed further, at most kMaxOwnItems of them, and only those
//   within the bounds of one item (kMaxItem*): libical's work grows with the square of a
//   line's length and of one property's parameters. An own item past them stays text, as
//   every other component (another program's, time zones...) does: copied unchanged when the
//   file is written. So what the store keeps of a file is bounded by its own items.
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
// One component handed to libical (an own item, or a time zone it names): its bytes, its
// longest line as stored (libical folds its lines at 75 bytes), its content lines and the
// parameters of all its lines. Far above any posted item (whose texts are cut to
// kMaxIcalendarTextBytes); at them libical reads an item within a few tenths of a second.
inline constexpr std::size_t kMaxItemBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxItemLineBytes = std::size_t{64} << 10;
inline constexpr std::size_t kMaxItemProperties = 10'000;
inline constexpr std::size_t kMaxItemParameters = 1'000;

// The property that marks an item as the store's own (its value names the item's calendar).
inline constexpr std::string_view kOwnProperty = "X-PLENVIO-CALENDAR";

struct Piece {
    std::size_t begin = 0, end = 0;  // bytes of the component, its last line break included
    std::string id;  // a time zone's TZID; for an own item, its UID once parsed
    std::size_t calendar = 0;  // which VCALENDAR of the text holds it, from 0
    bool todo = false;         // a VTODO (else a VEVENT), for own items
};

struct Layout {
    std::vector<Piece> own;        // the store's own events and to-dos, in file order
    std::vector<Piece> timeZones;  // VTIMEZONE components (own items may refer to them)
    std::size_t calendarEnd = 0;   // where the first calendar's END line starts: new items go there
    // Where the lines that end in a carriage return alone begin: after the last line feed.
    std::size_t crFrom = 0;
    std::size_t ownPastBounds = 0; // own items past kMaxItem*, left as text
    std::string error;             // why the text is not a calendar; empty when it is
    bool tooManyOwn = false;       // refused for the count of own items, not for its form
};

Layout scan(std::string_view text);

// The bytes of `piece` as libical is to read them on their own: lines that end in a carriage
// return alone get a line feed instead (libical splits a text on carriage returns only when it
// holds no line feed, and then in time that grows with the square of its length).
std::string libicalText(std::string_view text, const Layout& layout, const Piece& piece);

// `component` (libical's writing, lines ending in CR LF) as it is to stand at `at` in a text of
// `layout`: after the text's last line feed, with carriage returns alone.
std::string placedText(std::string component, const Layout& layout, std::size_t at);

// Where the lines that end in a carriage return alone begin in `text` (Layout::crFrom).
std::size_t crOnlyFrom(std::string_view text);

// The text of an empty calendar, as the store starts a file.
std::string emptyCalendarText();

// The TZID parameters the pieces of `text` use.
std::set<std::string> timeZonesUsed(std::string_view text, const std::vector<Piece>& pieces);

}  // namespace platform::services::ics
