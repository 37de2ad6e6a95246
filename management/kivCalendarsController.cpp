#include "management/kivCalendarsController.h"

// SEAM: kivCalendarsController::initCalendarsController (the calendars centre is not built yet: none)
std::shared_ptr<kivCalendarsController> kivCalendarsController::initCalendarsController() { return nullptr; }
