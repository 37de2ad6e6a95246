// Calendars of an object.
#include "core/kivObject.h"

// SEAM: kivObject::actualCalendar (no calendars are attached yet)
std::shared_ptr<kivCalendar> kivObject::actualCalendar() { return nullptr; }

// SEAM: kivObject::resetActualCalendar (no calendars are attached yet: nothing to rebuild)
void kivObject::resetActualCalendar() {}
