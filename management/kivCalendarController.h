#pragma once
// The calendar editor: a calendar's name, week days with their intervals, and exceptions.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCalendar;

class kivCalendarController : public platform::ui::TableViewController {
public:
    // The editor on the calendar, editable; none while it cannot be made.
    static std::shared_ptr<kivCalendarController> initWithCalendar(const std::shared_ptr<kivCalendar>& calendar);
};
