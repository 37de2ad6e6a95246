#pragma once
// The information card that says when an object's timings reach the calendar.
#include "platform/ui/tables/TableViewController.h"

class kivCardCalendarConditionsController : public platform::ui::TableViewController {
public:
    // init
    kivCardCalendarConditionsController();
};
