#pragma once
// The calendars centre: the calendar registry to manage.
#include <memory>

#include "platform/ui/controllers/ViewController.h"

class kivCalendarsController : public platform::ui::ViewController {
public:
    // The screen, or none while it cannot be made.
    static std::shared_ptr<kivCalendarsController> initCalendarsController();
};
