#include "management/kivCalendarController.h"

// SEAM: kivCalendarController::initWithCalendar (the calendar editor is not built yet: none)
std::shared_ptr<kivCalendarController> kivCalendarController::initWithCalendar(const std::shared_ptr<kivCalendar>&) {
    return nullptr;
}
