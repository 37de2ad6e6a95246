#pragma once
// The store's own items of a calendar file (IcsLayout.h) through libical, and their changes
// written back into the file's text: an own item is rewritten in place with its other
// properties (alarms, other programs' fields) kept, a removed one is cut out, a new one goes
// before the calendar's end, and every other byte stays as it stood.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/calendar/CalendarItem.h"
#include "platform/services/calendar/IcsLayout.h"

namespace platform::services::ics {

using Items = std::map<std::string, std::shared_ptr<CalendarItem>>;

// Own items that readOwn left in the file as text, by why.
struct LeftAlone {
    std::size_t identifiers = 0;  // without a UID, or with one a write would change or another has
    std::size_t unreadable = 0;   // libical found it damaged or of another kind
};

// The own items of `text` as `layout` found them, each with its calendar among `calendars`
// (the type's first when it names none that fits); libical reads each on its own, with the
// time zones of its calendar that the own items name. An item libical finds damaged (a value
// it cannot read, a line it cannot parse), one without a UID, or with one a write would
// change (libical drops a bare carriage return) is left alone: it leaves `layout.own`, stays
// in the file as text and is counted in `leftAlone`; the others' pieces get their UIDs.
Items readOwn(std::string_view text, Layout& layout, const std::vector<Calendar>& calendars,
              LeftAlone* leftAlone = nullptr);

// `text` with `changes` (saved items; removals as null) made; `layout` (from readOwn) then
// describes the new text.
std::string splice(std::string_view text, Layout& layout, const Items& changes);

}  // namespace platform::services::ics
