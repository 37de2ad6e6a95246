#include "scheduling/kivCalendar.h"

#include "platform/foundation/Reset.h"

namespace {
struct CalendarSettings {
    bool safe = false;
    int64_t defaultId = 0;
};
CalendarSettings& settings() {
    static CalendarSettings* s = [] {
        auto* made = new CalendarSettings;
        platform::registerReset("kivCalendar.settings", [made] { *made = CalendarSettings{}; });
        return made;
    }();
    return *s;
}
}  // namespace

// SEAM: kivCalendar::isSafeCalendar
bool kivCalendar::isSafeCalendar() { return settings().safe; }
// SEAM: kivCalendar::setIsSafeCalendar
void kivCalendar::setIsSafeCalendar(bool v) { settings().safe = v; }
// SEAM: kivCalendar::defaultCalendarId
int64_t kivCalendar::defaultCalendarId() { return settings().defaultId; }
// SEAM: kivCalendar::setDefaultCalendarId (no calendar list is loaded, so nothing is picked)
void kivCalendar::setDefaultCalendarId(int64_t id) { settings().defaultId = id; }
// SEAM: kivCalendar::saveCalendars (the calendar list is never loaded yet)
void kivCalendar::saveCalendars() {}
