#pragma once
// A working calendar and the class-wide calendar registry settings.
#include <cstdint>

class kivCalendar {
public:
    static bool isSafeCalendar();
    static void setIsSafeCalendar(bool v);
    static int64_t defaultCalendarId();
    static void setDefaultCalendarId(int64_t id);
    static void saveCalendars();
};
