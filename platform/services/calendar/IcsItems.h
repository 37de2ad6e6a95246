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

// The own items of `text` as `layout` found them, each with its calendar among `calendars`
// (the type's first when it names none that fits). An item without a UID, or with one a
// write would change (libical drops a bare carriage return), is left alone: it leaves
// `layout.own` and is counted in `foreign`; the others' pieces get their UIDs. Nothing, and
// the reason in `error`, when libical finds them damaged.
Items readOwn(std::string_view text, Layout& layout, const std::vector<Calendar>& calendars, std::string& error,
              std::size_t* foreign = nullptr);

// `text` with `changes` (saved items; removals as null) made; `layout` (from readOwn) then
// describes the new text.
std::string splice(std::string_view text, Layout& layout, const Items& changes);

}  // namespace platform::services::ics
