// Calendars of an object.
#include "core/kivObject.h"

// SEAM: kivObject::actualCalendar (no calendars are attached yet)
std::shared_ptr<kivCalendar> kivObject::actualCalendar() { return nullptr; }

// SEAM: kivObject::dateByAddingTo (no effective calendar yet: natural time)
OptDate kivObject::dateByAddingTo(const OptDate& date, double interval) {
    if (!date) return std::nullopt;
    return *date + interval;
}
