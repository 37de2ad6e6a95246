#pragma once
// The receiver of a calendars list's choice.
#include <memory>

class kivCalendar;

class kivCalendarSelectionDelegate {
public:
    virtual ~kivCalendarSelectionDelegate() = default;
    // The chosen calendar, or null for the natural calendar. The list neither closes itself
    // nor changes anything afterwards: the receiver pops or dismisses it.
    virtual void selectedCalendar(const std::shared_ptr<kivCalendar>& calendar) = 0;
};
