#include "execution/kivCalendarWatch.h"

// SEAM: kivCalendarWatch::calendarWatch (no calendar store yet, so callers send nothing)
kivCalendarWatch* kivCalendarWatch::calendarWatch() { return nullptr; }
// SEAM: kivCalendarWatch::addObject
void kivCalendarWatch::addObject(const std::shared_ptr<kivObject>&) {}
// SEAM: kivCalendarWatch::removeObject
void kivCalendarWatch::removeObject(const std::shared_ptr<kivObject>&) {}
// SEAM: kivCalendarWatch::checkObject
void kivCalendarWatch::checkObject(const std::shared_ptr<kivObject>&) {}
// SEAM: kivCalendarWatch::checkObject (object, context)
void kivCalendarWatch::checkObject(const std::shared_ptr<kivObject>&, const std::optional<std::string>&) {}
