// Fuzzing the calendar file reader inside the test run; tests/fuzz/ holds its entry point for
// a coverage-guided fuzzer.
#include <gtest/gtest.h>

#include "platform/services/calendar/IcsCalendarStore.h"
#include "tests/services/ReaderFuzzing.h"

using namespace platform::services;

namespace {

// One mutated text is read per case. The count also sets the bar at the end of the test: 6000 / 10
// is 600, so at least 601 cases have to be read without an error.
constexpr int kCalendarFuzzCases = 6000;

// Each text has to end in one of two ways: a reason with no items at all, or no reason and an
// external identifier on every item. An empty list without a reason passes too.
TEST(CalendarReaderFuzz, MutatedCalendarsGiveIdentifiedItemsOrAReason) {
    // The first seed uses full line ends, a time zone and escaped text. The second has bare line
    // feeds, folded lines, an event without a UID and a lower-case property name with a parameter.
    const std::vector<std::string> seeds = {
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
        "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
        "END:VTIMEZONE\r\n"
        "BEGIN:VEVENT\r\nUID:event-1\r\nDTSTAMP:20231114T000000Z\r\nSUMMARY:Review\\, plan\\; \\\"A\\\"\r\n"
        "DESCRIPTION:line one\\nline two\r\nLOCATION:Room 4\r\nURL:plenvio://object/12\r\n"
        "DTSTART;TZID=Europe/Berlin:20231115T100000\r\nDTEND:20231115T110000Z\r\n"
        "X-PLENVIO-CALENDAR:events\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:-PT15M\r\n"
        "END:VALARM\r\nEND:VEVENT\r\n"
        "BEGIN:VTODO\r\nUID:todo-1\r\nDTSTAMP:20231114T000000Z\r\nSUMMARY:Buy sand\r\nDTSTART;VALUE=DATE:20231116\r\n"
        "DUE:20231117T090000\r\nSTATUS:COMPLETED\r\nCOMPLETED:20231116T120000Z\r\nX-PLENVIO-CALENDAR:reminders\r\n"
        "END:VTODO\r\nEND:VCALENDAR\r\n",
        "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:folded-\n uid\nSUMMARY:Fol\n ded\nDTSTART:20240101\n"
        "DURATION:PT1H\nRRULE:FREQ=DAILY;COUNT=3\nX-PLENVIO-CALENDAR:events\nEND:VEVENT\nBEGIN:VEVENT\nSUMMARY:no uid\n"
        "x-plenvio-calendar;x=1:events\nEND:VEVENT\nEND:VCALENDAR\n",
        // Two calendars, the second with carriage returns alone, an own item libical cannot
        // read, and an end-of-file byte.
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:bad\r\nDTSTART:garbage\r\nX-PLENVIO-CALENDAR:events\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\nBEGIN:VCALENDAR\rBEGIN:VTODO\rUID:cr\rSUMMARY:fol\r ded\r"
        "X-A;P=\"a:b\";Q=1:x\rX-PLENVIO-CALENDAR:reminders\rEND:VTODO\rEND:VCALENDAR\r\x1a",
    };
    // The zero byte is built with a count because a plain "\0" literal would convert to an empty
    // string.
    const std::vector<std::string> tokens = {
        "\r\n", "\n", "\r", "\r\n ", ":", ";", ",", "\\", "\\n", "\"", "=", "BEGIN:VEVENT\r\n", "END:VEVENT\r\n",
        "BEGIN:VTODO\r\n", "END:VCALENDAR\r\n", "X-PLENVIO-CALENDAR:events\r\n", "UID:", "DTSTART:", "TZID=", "99991399T256199Z", "-P9999W",
        std::string(1, '\0'), "\xff\xfe", "\x1a"};
    // The seed is a constant, and the case number in a failure message counts the calls to next()
    // from here, starting at 0.
    reader_fuzzing::Mutator mutator(0x5eed0003, seeds, tokens);
    int read = 0;
    for (int i = 0; i < kCalendarFuzzCases; ++i) {
        const std::string text = mutator.next();
        std::string error;
        auto items = IcsCalendarStore::readItems(text, &error);
        // A reader that gives a reason together with the items it had read so far fails here.
        if (!error.empty()) {
            ASSERT_TRUE(items.empty()) << "case " << i;
            continue;
        }
        ++read;
        for (const auto& item : items) ASSERT_FALSE(item->calendarItemExternalIdentifier.empty()) << "case " << i;
    }
    // The mutations must leave enough files readable to reach the items' fields.
    EXPECT_GT(read, kCalendarFuzzCases / 10);
}

}  // namespace
