// Working-time arithmetic of whole calendars against cases worked out by hand: measuring,
// adding and subtracting, validation, exceptions, composite and scaled calendars, clock
// changes and the bounded walks.
#include <gtest/gtest.h>

#include "platform/foundation/time/Clock.h"
#include "platform/foundation/time/Locale.h"
#include "tests/scheduling/SchedulingTestSupport.h"

using schedtest::annual;
using schedtest::at;
using schedtest::day;
using schedtest::kHour;
using schedtest::local;
using schedtest::oneDay;
using schedtest::period;
using schedtest::weekly;

namespace {

// The week of Monday 2 March 2026; Sunday 1 March to Sunday 15 March.
double mar(long d, long h = 0, long mi = 0) { return at(2026, 3, d, h, mi); }

// The work is in seconds of working time, and a negative amount walks backwards from the date.
struct AddCase {
    const char* what;
    double from;
    double work;
    double expected;
};

void expectAdds(const kivCalendar& c, std::initializer_list<AddCase> cases) {
    for (const auto& k : cases)
        EXPECT_EQ(local(c.dateByAddingTo(k.from, k.work)), local(k.expected)) << k.what;
}

// For one date, start is the nearest moment at or after it where work can begin, and end is the
// nearest moment at or before it where work can finish. Inside working hours both equal the date
// itself.
struct ValidateCase {
    const char* what;
    double date, start, end;
};

void expectValidates(const kivCalendar& c, std::initializer_list<ValidateCase> cases) {
    for (const auto& k : cases) {
        // The results are optional and are dereferenced unchecked. That holds because the date is
        // a plain number here; only an empty date gives an empty answer.
        EXPECT_EQ(local(*c.validateAsStart(k.date)), local(k.start)) << k.what;
        EXPECT_EQ(local(*c.validateAsEnd(k.date)), local(k.end)) << k.what;
    }
}

class CalendarArithmetic : public ::testing::TestWithParam<const char*> {
protected:
    // The zone must be set before a test body turns wall-clock times into instants. A fatal
    // failure in SetUp makes the framework skip the body, so no case runs in the wrong zone.
    void SetUp() override { ASSERT_TRUE(platform::setCurrentTimeZoneIdentifier(GetParam())); }
};

}  // namespace

TEST_P(CalendarArithmetic, DefaultWeekMeasures) {
    kivCalendar c;
    // The default week is Monday to Friday, 9:00-13:00 and 14:00-18:00: eight hours or 28800
    // seconds a day, and five times that, 144000, a week.
    EXPECT_EQ(c.workTimeOfWeek(), 144000);
    EXPECT_EQ(c.workTimeOfDay(), 28800);
    // The lunch break is left out: three hours from 10:00 to 13:00 and one from 14:00 to 15:00
    // make 14400.
    EXPECT_EQ(c.workTimeIntervalFrom(mar(2, 10), mar(2, 15)), 14400);
    EXPECT_EQ(c.workTimeIntervalFrom(mar(6, 17), mar(9, 10)), 7200);
    // Swapping the two dates only changes the sign, so a caller can measure in either direction.
    EXPECT_EQ(c.workTimeIntervalFrom(mar(9, 10), mar(6, 17)), -7200);
    EXPECT_EQ(c.workTimeIntervalFrom(mar(2, 9), mar(9, 9)), 144000);
    EXPECT_EQ(c.workTimeIntervalFrom(mar(1, 0), mar(1, 23)), 0);  // a Sunday
    // A missing date measures as zero rather than failing.
    EXPECT_EQ(c.workTimeIntervalFrom(std::nullopt, mar(2)), 0);
    EXPECT_EQ(c.workTimeIntervalFrom(mar(2, 10), mar(2, 10)), 0);
}

TEST_P(CalendarArithmetic, DefaultWeekAddsAndSubtracts) {
    kivCalendar c;
    // Work is used up interval by interval. Eight hours from Monday 10:00 take three before lunch
    // and four after it, and the last one falls on Tuesday from 9:00 to 10:00. When the work runs
    // out exactly at the end of an interval the answer stays there, at 13:00, and does not jump to
    // 14:00. Backward walks mirror this: from Tuesday 10:00, four hours take one on Tuesday and
    // three on Monday, giving 15:00.
    expectAdds(c, {
        {"inside an interval", mar(2, 10), 18000, mar(2, 16)},
        {"into the next day", mar(2, 10), 28800, mar(3, 10)},
        {"over the week end", mar(6, 17), 7200, mar(9, 10)},
        {"before the first interval", mar(2, 8), 3600, mar(2, 10)},
        {"from the break", mar(2, 13, 30), 3600, mar(2, 15)},
        {"after the last interval", mar(2, 19), 3600, mar(3, 10)},
        {"from Saturday", mar(7, 11), 3600, mar(9, 10)},
        {"ending exactly at an interval's end", mar(2, 9), 4 * kHour, mar(2, 13)},
        {"back from a midnight", mar(3), -7200, mar(2, 16)},
        {"back into the day before", mar(3, 10), -14400, mar(2, 15)},
        {"back over the week end", mar(2, 10), -7200, at(2026, 2, 27, 17)},
        {"back from the start of a day", mar(9, 9), -3600, mar(6, 17)},
        {"back from the break", mar(2, 13, 30), -3600, mar(2, 12)},
        {"nothing to add", mar(2, 10), 0, mar(2, 10)},
    });
}

TEST_P(CalendarArithmetic, DefaultWeekValidates) {
    kivCalendar c;
    struct Case {
        const char* what;
        double date, start, end;
    } cases[] = {
        {"Saturday", mar(7, 11), mar(9, 9), mar(6, 18)},
        {"lunch break", mar(2, 13, 30), mar(2, 14), mar(2, 13)},
        {"working", mar(2, 10), mar(2, 10), mar(2, 10)},
        {"before work", mar(2, 8), mar(2, 9), at(2026, 2, 27, 18)},
        {"at a start", mar(2, 9), mar(2, 9), at(2026, 2, 27, 18)},
        {"at an end", mar(2, 18), mar(3, 9), mar(2, 18)},
        {"Sunday", mar(8, 11), mar(9, 9), mar(6, 18)},
    };
    // The edges of an interval are treated differently by the two calls. 9:00 is a valid start,
    // but as an end it moves back to the previous working day at 18:00, since no work lies just
    // before it. 18:00 is a valid end, but as a start it moves on to the next day at 9:00.
    for (const auto& k : cases) {
        EXPECT_EQ(local(*c.validateAsStart(k.date)), local(k.start)) << k.what;
        EXPECT_EQ(local(*c.validateAsEnd(k.date)), local(k.end)) << k.what;
    }
    // An empty date stays empty and is not replaced by some default moment.
    EXPECT_EQ(c.validateAsStart(std::nullopt), std::nullopt);
    EXPECT_EQ(c.validateAsEnd(std::nullopt), std::nullopt);
    // A day whose work runs to midnight ends at the next midnight.
    auto allDay = weekly({{0, 86400, 100}}, 0b0111110);
    // The mask's lowest bit is Sunday, so this one opens Monday to Friday. Going back from Sunday,
    // the last work is Friday's, and its end at 24:00 is the same instant as Saturday 0:00.
    EXPECT_EQ(local(*allDay->validateAsEnd(mar(8, 11))), local(mar(7)));
}

TEST_P(CalendarArithmetic, NaturalCalendarIsElapsedTime) {
    auto n = kivCalendar::nativeCalendar();
    // 90000 seconds are 25 hours, and nights count like any other time, so Monday 10:00 becomes
    // Tuesday 11:00.
    EXPECT_EQ(local(n->dateByAddingTo(mar(2, 10), 90000)), local(mar(3, 11)));
    EXPECT_EQ(n->workTimeIntervalFrom(mar(2, 10), mar(3, 11)), 90000);
    EXPECT_TRUE(n->isNative());
    EXPECT_EQ(n->name(), "Natural calendar");
}

TEST_P(CalendarArithmetic, ExceptionsOverrideTheWeek) {
    struct Case {
        const char* what;
        std::shared_ptr<kivCalendarException> exception;
        double from, work, expected, measured;  // measured: Monday 2 to Monday 9, 9:00
    } cases[] = {
        {"dated day off", oneDay(mar(3)), mar(2, 16), 28800, mar(4, 16), 115200},
        {"annual day off", annual(3, 3), mar(2, 16), 28800, mar(4, 16), 115200},
        {"period off", period(mar(9), mar(14)), mar(6, 17), 7200, mar(16, 10), 144000},
        {"working Saturday", oneDay(mar(7), day({{10 * 3600, 12 * 3600, 100}})), mar(6, 17), 7200, mar(7, 11), 151200},
        {"annual half day", annual(3, 6, day({{9 * 3600, 13 * 3600, 100}})), mar(6, 12), 7200, mar(9, 10), 129600},
    };
    // For the dated day off, eight hours from Monday 16:00 take two on Monday, skip Tuesday and
    // finish the other six on Wednesday at 16:00. The measured week loses that one day: 144000 -
    // 28800 = 115200. The working Saturday adds its two hours instead: 144000 + 7200 = 151200.
    for (const auto& k : cases) {
        // Each case gets a fresh calendar, so exceptions do not pile up from one case to the next.
        kivCalendar c;
        c.exceptions().push_back(k.exception);
        EXPECT_EQ(local(c.dateByAddingTo(k.from, k.work)), local(k.expected)) << k.what;
        // The way back returns to the exact starting time because every start here lies inside a
        // working interval. A start on an edge could come back as the other side of the gap.
        EXPECT_EQ(local(c.dateByAddingTo(k.expected, -k.work)), local(k.from)) << k.what << " backwards";
        EXPECT_EQ(c.workTimeIntervalFrom(mar(2, 9), mar(9, 9)), k.measured) << k.what;
    }
}

TEST_P(CalendarArithmetic, ExceptionChoiceFollowsListOrder) {
    auto workingDay = [] { return oneDay(mar(8), day({{9 * 3600, 10 * 3600, 100}})); };
    // A period off all of March and a working one-day exception on Sunday 8 March, both orders.
    for (bool periodFirst : {true, false}) {
        // The exception on Sunday the 8th must beat the period that closes the whole month,
        // whichever of them comes first in the list. The one hour it opens is then all the work
        // between the two dates.
        kivCalendar c;
        auto off = period(at(2026, 3, 1), at(2026, 4, 1));
        if (periodFirst) {
            c.exceptions() = {off, workingDay()};
        } else {
            c.exceptions() = {workingDay(), off};
        }
        EXPECT_EQ(c.workTimeIntervalFrom(mar(2), mar(15)), 3600) << periodFirst;
    }
    // The first applying exception with working times wins over a later day off.
    kivCalendar c;
    // Both exceptions cover the same single day, so here the order does matter: the working one
    // comes first and keeps its hour.
    c.exceptions() = {workingDay(), oneDay(mar(8))};
    EXPECT_EQ(c.workTimeIntervalFrom(mar(8), mar(9)), 3600);
    // After an annual match only a one-day exception overrides; a period does not.
    kivCalendar d;
    // This period is only one day long but still counts as a period, not as a one-day exception. A
    // result of 3600 would mean that it had replaced the annual day off.
    d.exceptions() = {annual(3, 8), period(mar(8), mar(9), day({{9 * 3600, 10 * 3600, 100}}))};
    EXPECT_EQ(d.workTimeIntervalFrom(mar(8), mar(9)), 0);
}

TEST_P(CalendarArithmetic, CompositeCalendarsCombinePartsDateByDate) {
    auto nineToFive = weekly({{9 * 3600, 17 * 3600, 100}}, 0b0111110);
    auto own = weekly({{12 * 3600, 20 * 3600, 100}}, 0b0001110);  // Monday to Wednesday

    // The restricting part is added before the part it restricts, so the result must not depend on
    // the order of these two calls.
    kivCalendar scaled;  // "+" then "⊙": the object's own calendar restricts the resource
    scaled.addComplexPart(2, own);
    scaled.addComplexPart(0, nineToFive);
    // The parts are combined here, so this call comes after the last added part and before the
    // first question to the calendar.
    scaled.buildComplexCalendar();
    // The two calendars overlap from 12:00 to 17:00, five hours, on the three days that both are
    // open.
    EXPECT_EQ(scaled.workTimeOfWeek(), 3 * 5 * 3600);
    expectAdds(scaled, {
        {"Monday", mar(2, 12), 5 * 3600, mar(2, 17)},
        {"into Tuesday", mar(2, 12), 6 * 3600, mar(3, 13)},
        {"Thursday and Friday closed", mar(4, 12), 6 * 3600, mar(9, 13)},
        {"back over them", mar(9, 13), -6 * 3600, mar(4, 12)},
    });

    // Parts of kind 0 add up, so each hour on the clock yields two hours of work, and 16 hours fit
    // between 9:00 and 17:00.
    kivCalendar two;  // two resources of the same calendar work double
    two.addComplexPart(0, nineToFive);
    two.addComplexPart(0, nineToFive);
    two.buildComplexCalendar();
    EXPECT_EQ(local(two.dateByAddingTo(mar(2, 9), 16 * 3600)), local(mar(2, 17)));
    EXPECT_EQ(two.workTimeIntervalFrom(mar(2, 9), mar(2, 17)), 16 * 3600);

    // The two parts of kind 1 are first cut down to their common hours, 13:00-17:00, and then
    // added to the kind 0 part. A Monday therefore holds 8 + 4 = 12 hours: single work until 13:00
    // and double work after it, which is why adding 12 hours also ends at 17:00.
    kivCalendar three;  // "⊕" parts intersect after the first
    three.addComplexPart(0, nineToFive);
    three.addComplexPart(1, nineToFive);
    three.addComplexPart(1, weekly({{13 * 3600, 17 * 3600, 100}}, 0b0111110));
    three.buildComplexCalendar();
    EXPECT_EQ(three.workTimeIntervalFrom(mar(2), mar(3)), 12 * 3600);
    EXPECT_EQ(local(three.dateByAddingTo(mar(2, 9), 12 * 3600)), local(mar(2, 17)));

    // The parts' exceptions count on their dates.
    auto withHoliday = nineToFive->copy();
    withHoliday->exceptions().push_back(oneDay(mar(3)));
    kivCalendar partsWithExceptions;
    partsWithExceptions.addComplexPart(0, withHoliday);
    partsWithExceptions.buildComplexCalendar();
    // Monday gives its eight hours and Tuesday is closed by the part's own exception. If the
    // composite took only the parts' weeks, this would be 16 hours.
    EXPECT_EQ(partsWithExceptions.workTimeIntervalFrom(mar(2), mar(4)), 8 * 3600);
}

TEST_P(CalendarArithmetic, MultipliedCalendarsScaleTheWork) {
    auto half = kivCalendar::multiplayCalendar(std::make_shared<kivCalendar>(), 0.5);
    // Halving the calendar halves the work it yields, not its hours: 144000 becomes 72000 while
    // the day still runs from 9:00 to 18:00. Four hours of work therefore fill a whole day of
    // eight.
    EXPECT_EQ(half->workTimeOfWeek(), 72000);
    EXPECT_EQ(local(half->dateByAddingTo(mar(2, 9), 4 * 3600)), local(mar(2, 18)));
    EXPECT_EQ(half->workTimeIntervalFrom(mar(2, 9), mar(2, 18)), 4 * 3600);
    // A null calendar stands for natural time here, so doubling it makes four hours of work pass
    // in two hours on the clock.
    auto doubleNatural = kivCalendar::multiplayCalendar(nullptr, 2);
    EXPECT_EQ(local(doubleNatural->dateByAddingTo(mar(2, 10), 4 * 3600)), local(mar(2, 12)));
}

// The suite is named by hand because a test name may not contain the slash of the zone identifier.
INSTANTIATE_TEST_SUITE_P(Zones, CalendarArithmetic, ::testing::Values("UTC", "Europe/Berlin"),
                         [](const auto& info) { return std::string(info.param) == "UTC" ? "UTC" : "Berlin"; });

// Both clock-change days of 2026 in Berlin are Sundays: 29 March (23 hours) and 25 October
// (25 hours). A calendar working 9:00-18:00 every day keeps those wall-clock times.
class ClockChangeDays : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { ASSERT_TRUE(platform::setCurrentTimeZoneIdentifier("Europe/Berlin")); }
    // Day offset 0 is the Sunday of the change, -1 the Saturday before and 1 the Monday after. The
    // instant is built from calendar fields and not by adding 86400 seconds, which would be an
    // hour off on the far side of the change.
    double on(long dayOffset, long h, long mi = 0) const {
        long m = GetParam() == 3 ? 3 : 10, d = GetParam() == 3 ? 29 : 25;
        return at(2026, m, d + dayOffset, h, mi);
    }
};

TEST_P(ClockChangeDays, WorkingHoursStayOnTheWallClock) {
    auto c = weekly({{9 * 3600, 18 * 3600, 100}});
    // From Saturday's closing time to Monday's opening time only Sunday's nine hours count,
    // although the night between is an hour shorter or longer than usual.
    EXPECT_EQ(c->workTimeIntervalFrom(on(-1, 18), on(1, 9)), 9 * 3600);
    EXPECT_EQ(c->workTimeIntervalFrom(on(0, 9), on(0, 18)), 9 * 3600);
    // This checks the premise of the test and not the calendar: the clocks change at night, so the
    // working hours themselves last nine real hours.
    EXPECT_EQ(on(0, 18) - on(0, 9), 9 * 3600);  // no change inside working hours
    struct Case {
        const char* what;
        double from, work, expected;
    } cases[] = {
        {"whole day", on(0, 9), 9 * 3600, on(0, 18)},
        {"from Saturday", on(-1, 17), 2 * 3600, on(0, 10)},
        {"from the night", on(0, 1), 3600, on(0, 10)},
        {"into Monday", on(0, 17), 2 * 3600, on(1, 10)},
        {"back from midnight", on(1, 0), -3600, on(0, 17)},
        {"back to Saturday", on(0, 10), -2 * 3600, on(-1, 17)},
    };
    // A walk that steps from day to day by 24 hours would drift here. From Saturday 17:00 two
    // hours must end at Sunday 10:00, not at 9:00 or 11:00.
    for (const auto& k : cases) EXPECT_EQ(local(c->dateByAddingTo(k.from, k.work)), local(k.expected)) << k.what;
    EXPECT_EQ(local(*c->validateAsStart(on(0, 5))), local(on(0, 9)));
    EXPECT_EQ(local(*c->validateAsEnd(on(0, 20))), local(on(0, 18)));
    EXPECT_EQ(local(*c->validateAsEnd(on(1, 5))), local(on(0, 18)));
}

TEST_P(ClockChangeDays, WorkAcrossTheChangeIsElapsedTime) {
    // 1:00-4:00 on the wall clock holds two elapsed hours in March and four in October.
    auto night = weekly({{3600, 4 * 3600, 100}});
    // In March the clock jumps from 2:00 to 3:00, which leaves 1:00-2:00 and 3:00-4:00. In October
    // the hour from 2:00 to 3:00 happens twice, which makes four hours.
    double hours = GetParam() == 3 ? 2 : 4;
    EXPECT_EQ(night->workTimeIntervalFrom(on(0, 0), on(1, 0)), hours * 3600);
    // The Saturday before serves as the control: without a change the same interval holds its
    // plain three hours.
    EXPECT_EQ(night->workTimeIntervalFrom(on(-1, 0), on(0, 0)), 3 * 3600);
    EXPECT_EQ(local(night->dateByAddingTo(on(0, 1), hours * 3600)), local(on(0, 4)));
    EXPECT_EQ(local(night->dateByAddingTo(on(0, 4), -hours * 3600)), local(on(0, 1)));
}

TEST_P(ClockChangeDays, NaturalCalendarStaysElapsedTime) {
    auto n = kivCalendar::nativeCalendar();
    double from = on(-1, 12);
    // The plain seconds are compared because the clock reading differs: 24 hours after Saturday
    // noon it is 13:00 in March and 11:00 in October.
    EXPECT_EQ(n->dateByAddingTo(from, 86400), from + 86400);
    EXPECT_EQ(n->dateByAddingTo(from + 86400, -86400), from);
    EXPECT_EQ(n->workTimeIntervalFrom(from, from + 86400), 86400);
    // The full Sunday measures 23 or 25 hours, whatever really passes between its two midnights.
    EXPECT_EQ(n->workTimeIntervalFrom(on(0, 0), on(1, 0)), on(1, 0) - on(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Berlin2026, ClockChangeDays, ::testing::Values(3, 10),
                         [](const auto& info) { return info.param == 3 ? "March" : "October"; });

// One-day exceptions on the clock-change Sundays of Berlin cover that local day whole and
// nothing of the Monday after it.
class ClockChangeExceptions : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(platform::setCurrentTimeZoneIdentifier("Europe/Berlin")); }
};

TEST_F(ClockChangeExceptions, WorkingShortSundayLeavesMondayToTheWeek) {
    // Default week; the 23-hour Sunday 29 March works 10:00-12:00.
    auto sun = [](long h, long mi = 0) { return at(2026, 3, 29, h, mi); };
    auto mon = [](long h, long mi = 0) { return at(2026, 3, 30, h, mi); };
    kivCalendar c;
    c.exceptions().push_back(oneDay(sun(0), day({{10 * 3600, 12 * 3600, 100}})));

    // The lookup is checked by pointer, so it must return the exception's own day and not an equal
    // one. If the exception lasted a fixed 24 hours from Sunday's midnight, it would reach 1:00 on
    // Monday, and the next line would still find it there.
    EXPECT_EQ(c.dayFor(mon(0) - 1, nullptr, nullptr), c.exceptions()[0]->dayTimes().get());
    EXPECT_EQ(c.dayFor(mon(0), nullptr, nullptr), c.weekDays()[1].get());

    // Two hours on Sunday and the ordinary eight on Monday.
    EXPECT_EQ(c.workTimeIntervalFrom(sun(0), at(2026, 3, 31)), 10 * kHour);
    EXPECT_EQ(c.workTimeIntervalFrom(mon(0), at(2026, 3, 31)), 8 * kHour);
    EXPECT_EQ(c.workTimeIntervalFrom(sun(11), mon(10)), 2 * kHour);
    // Ten hours from Sunday 10:00 use up the exception's two hours and then exactly all of Monday,
    // ending at 18:00. The backward cases cross the same midnight from the other side and must
    // land in the exception's hours.
    expectAdds(c, {
        {"across midnight", sun(11), 2 * kHour, mon(10)},
        {"the Sunday and all of Monday", sun(10), 10 * kHour, mon(18)},
        {"back across midnight", mon(10), -2 * kHour, sun(11)},
        {"back from Monday's midnight", mon(0), -kHour, sun(11)},
    });
    // At 10:00 on Sunday nothing has been worked that day yet, so as an end it goes back to Friday
    // 18:00. From noon onwards the exception's own end at 12:00 is the answer, even when asked
    // early on Monday.
    expectValidates(c, {
        {"before the exception's hours", sun(8), sun(10), at(2026, 3, 27, 18)},
        {"at its start", sun(10), sun(10), at(2026, 3, 27, 18)},
        {"at its end", sun(12), mon(9), sun(12)},
        {"after it", sun(12, 30), mon(9), sun(12)},
        {"just after midnight", mon(0, 30), mon(9), sun(12)},
    });
}

TEST_F(ClockChangeExceptions, ClosedLongSundayIsClosedToItsLastHour) {
    // Work around the clock; the 25-hour Sunday 25 October is closed.
    auto sat = [](long h, long mi = 0) { return at(2026, 10, 24, h, mi); };
    auto sun = [](long h, long mi = 0) { return at(2026, 10, 25, h, mi); };
    auto mon = [](long h, long mi = 0) { return at(2026, 10, 26, h, mi); };
    auto c = weekly({{0, 86400, 100}});
    // The exception has no working times, so it closes the day. It must last all 25 hours; a fixed
    // 24 would end at 23:00 and leave the last hour open.
    c->exceptions().push_back(oneDay(sun(0)));

    // A null day means closed.
    EXPECT_EQ(c->dayFor(mon(0) - 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(c->dayFor(mon(0), nullptr, nullptr), c->weekDays()[1].get());

    // Only Monday's first hour counts. If Sunday's last hour had leaked into the week, this would
    // be two hours.
    EXPECT_EQ(c->workTimeIntervalFrom(sun(23), mon(1)), kHour);
    EXPECT_EQ(c->workTimeIntervalFrom(sun(12), mon(0)), 0);
    // Saturday and Monday give 24 hours each, and Sunday between them gives none.
    EXPECT_EQ(c->workTimeIntervalFrom(sat(0), at(2026, 10, 27)), 48 * kHour);
    expectAdds(*c, {
        {"from the last hour", sun(23), kHour, mon(1)},
        {"over the whole Sunday", sat(23), 2 * kHour, mon(1)},
        {"back from Monday's midnight", mon(0), -kHour, sat(23)},
        {"back over the whole Sunday", mon(1), -2 * kHour, sat(23)},
    });
    // Within the closed Sunday a start moves on to Monday 0:00 and an end moves back to Sunday
    // 0:00, where Saturday's work stops. Monday 0:00 is already a valid start, but as an end it
    // still has the whole closed day behind it and goes back just as far.
    expectValidates(*c, {
        {"in the last hour", sun(23, 30), mon(0), sun(0)},
        {"in the morning", sun(5), mon(0), sun(0)},
        {"at Monday's midnight", mon(0), mon(0), sun(0)},
        {"just after midnight", mon(0, 30), mon(0, 30), mon(0, 30)},
    });
}

TEST(CalendarWalks, NoWorkingTimeAnswersAtOnce) {
    // The clock is fixed because, without any working time, adding work looks at the current time
    // as well as at the date.
    platform::Clock::set(at(2026, 3, 4, 12));
    auto none = weekly({}, 0);
    EXPECT_EQ(none->workTimeOfWeek(), 0);
    EXPECT_EQ(none->dateByAddingTo(mar(2, 10), 3600), at(2026, 3, 4, 12));  // the later of date and now
    // The date is later than the fixed present, so it is returned as it is. Subtracting and
    // validating do not look at the present and give the date back.
    EXPECT_EQ(none->dateByAddingTo(mar(9, 10), 3600), mar(9, 10));
    EXPECT_EQ(none->dateByAddingTo(mar(2, 10), -3600), mar(2, 10));
    EXPECT_EQ(none->validateAsStart(mar(2, 10)), mar(2, 10));
    EXPECT_EQ(none->validateAsEnd(mar(2, 10)), mar(2, 10));
    EXPECT_EQ(none->workTimeIntervalFrom(mar(2), mar(9)), 0);
}

TEST(CalendarWalks, ClosedLongerThanTheBoundGivesTheDateReached) {
    kivCalendar c;
    // The closed stretch is longer than the walk's limit in both directions, so there is no work
    // to find and the walks must give up inside it.
    c.exceptions().push_back(period(at(2026, 1, 1), at(2046, 1, 1)));
    const double from = at(2026, 3, 2, 10);
    const double bound = kivCalendar::kMaxIdleDays * 86400.0;
    double added = c.dateByAddingTo(from, 3600);
    // The walk counts its limit in whole days from a moment within a day, so the result may fall a
    // little short of the exact bound or go past it. The window allows one day less and just under
    // two days more, and the backward walk gets the same window mirrored.
    EXPECT_GE(added, from + bound - 86400);
    EXPECT_LT(added, from + bound + 2 * 86400);
    double subtracted = c.dateByAddingTo(at(2045, 6, 1), -3600);
    EXPECT_LE(subtracted, at(2045, 6, 1) - bound + 86400);
    EXPECT_GT(subtracted, at(2045, 6, 1) - bound - 2 * 86400);
    double start = *c.validateAsStart(from);
    // Validation has the same limit as adding work, and answers with the date reached instead of
    // an empty value.
    EXPECT_NEAR(start, from + bound, 2 * 86400);
    double end = *c.validateAsEnd(at(2045, 6, 1));
    EXPECT_NEAR(end, at(2045, 6, 1) - bound, 2 * 86400);
}

TEST(CalendarWalks, ClosedShorterThanTheBoundGivesTheFirstWorkAfter) {
    kivCalendar c;
    // This stretch must stay shorter than kMaxIdleDays, since the walks are expected to cross it
    // and find real work. Changing that constant affects both this test and the one before it.
    c.exceptions().push_back(period(at(2026, 1, 1), at(2034, 1, 1)));  // eight years
    // 1 January 2034 is a Sunday; work resumes on Monday 2 January.
    EXPECT_EQ(local(c.dateByAddingTo(at(2026, 3, 2, 10), 3600)), local(at(2034, 1, 2, 10)));
    EXPECT_EQ(local(*c.validateAsStart(at(2026, 3, 2, 10))), local(at(2034, 1, 2, 9)));
    // The first of the two hours is taken on the Monday after the closure and the second on the
    // last working day before it, which ends at 18:00 and so gives 17:00.
    EXPECT_EQ(local(c.dateByAddingTo(at(2034, 1, 2, 10), -7200)), local(at(2025, 12, 31, 17)));
    EXPECT_EQ(local(*c.validateAsEnd(at(2033, 6, 1))), local(at(2025, 12, 31, 18)));
}

TEST(CalendarUnits, PeriodRatiosAndConversions) {
    kivCalendar c;
    EXPECT_EQ(c.workPeriodRatio(4), 28800);
    // A month is taken as 30 days, or 120 / 28 weeks of 144000 seconds each, and a year as twelve
    // such months.
    EXPECT_DOUBLE_EQ(c.workPeriodRatio(5), 144000.0 * 120 / 28);
    EXPECT_DOUBLE_EQ(c.workPeriodRatio(6), 144000.0 * 120 / 28 * 12);
    EXPECT_EQ(c.workPeriodRatio(7), 144000);
    EXPECT_EQ(c.workPeriodRatio(3), 3600);
    EXPECT_EQ(c.workPeriodRatio(1), 1);
    auto none = weekly({}, 0);
    // A calendar without working time falls back to natural lengths: 24 hours for a day and 30
    // days for a month.
    EXPECT_EQ(none->workPeriodRatio(4), 86400);
    EXPECT_EQ(none->workPeriodRatio(5), 2592000);
    // The natural year has 365 days, so unlike the working year above it is not twelve times the
    // month of 30 days.
    EXPECT_EQ(kivCalendar::periodRatio(6), 31536000);
    EXPECT_EQ(kivCalendar::periodRatio(9), 1);

    // The factor is the whole week divided by the working week, 604800 / 144000 = 4.2, so 3600
    // seconds of work become 15120 of natural time. The next line goes the other way.
    EXPECT_DOUBLE_EQ(kivCalendar::convert(3600, &c, nullptr), 15120);
    EXPECT_DOUBLE_EQ(kivCalendar::convert(15120, nullptr, &c), 3600);
    // A calendar with no working week has no such factor, so the amount passes through unchanged.
    EXPECT_EQ(kivCalendar::convert(3600, &c, none.get()), 3600);
    EXPECT_EQ(kivCalendar::convert(3600, nullptr, nullptr), 3600);
    EXPECT_EQ(none->timeFromWork(3600), 3600);
    // The two directions are not symmetrical for an empty calendar: work is taken as time one to
    // one, but time yields no work.
    EXPECT_EQ(none->workFromTime(3600), 0);
}

TEST(CalendarWalks, DatedExceptionsAreLookedUpAtTheWalksInstants) {
    // A day off from Tuesday noon runs to Tuesday's midnight. Later days are looked up at
    // their midnight, so a walk reaching Tuesday from before works all of it; a walk starting
    // inside the exception sees it on Tuesday, and Wednesday is an ordinary day.
    kivCalendar c;
    c.exceptions().push_back(oneDay(mar(3, 12)));
    // All five days count in full, Tuesday included, because Tuesday's midnight lies before the
    // exception begins.
    EXPECT_EQ(c.workTimeIntervalFrom(mar(2, 9), mar(6, 18)), 5 * 28800);
    EXPECT_EQ(c.workTimeIntervalFrom(mar(3, 14), mar(3, 18)), 0);
    // A start at 10:00 is also before noon, so the whole Tuesday is an ordinary day to this walk.
    EXPECT_EQ(local(c.dateByAddingTo(mar(3, 10), 3600)), local(mar(3, 11)));
    EXPECT_EQ(local(c.dateByAddingTo(mar(3, 14), 3600)), local(mar(4, 10)));
    EXPECT_EQ(local(c.dateByAddingTo(mar(4), -3600)), local(mar(2, 17)));  // Tuesday is looked up at its last second
    EXPECT_EQ(local(*c.validateAsStart(mar(3, 14))), local(mar(4, 9)));
}

TEST(CalendarWalks, WalksChooseTheSameDaysAsTheDayLookup) {
    // Overlapping dated, period and annual exceptions, with and without working times.
    kivCalendar c;
    auto hours = [] { return day({{10 * 3600, 12 * 3600, 100}}); };
    // The list puts the rules against each other: one-day and annual entries inside a longer
    // closed period, two periods that overlap from the 18th, and an annual day off on the same
    // date as a working one-day exception.
    c.exceptions() = {annual(3, 10),
                      period(mar(5), mar(20)),
                      oneDay(mar(12), hours()),
                      annual(3, 14, hours()),
                      oneDay(mar(16)),
                      period(mar(18), mar(25), hours()),
                      annual(3, 22),
                      oneDay(mar(22), hours())};
    auto shared = std::make_shared<kivCalendar>();
    shared->setExceptions(c.exceptions());
    kivCalendar composite;  // the same exceptions reached through a part, scaled by another
    // The second part halves the work and opens only at 11:00, so of the exceptions' hours from
    // 10:00 to 12:00 just the second one remains, at half its value.
    composite.addComplexPart(0, shared);
    composite.addComplexPart(2, weekly({{11 * 3600, 20 * 3600, 50}}));
    composite.buildComplexCalendar();
    for (const kivCalendar* cal : {static_cast<const kivCalendar*>(&c), static_cast<const kivCalendar*>(&composite)}) {
        // The lookup gets this object as storage for a day it may have to build. Each result is
        // read before the next call, so one object is enough for the whole month.
        kivCalendarDay scratch;
        for (long d = 1; d <= 31; ++d) {
            const kivCalendarDay* looked = cal->dayFor(mar(d), nullptr, &scratch);
            // A null day is closed and must match a measured zero. The sum is then compared with
            // what the walk finds between the two midnights, so the lookup and the walk cannot
            // choose different exceptions unnoticed.
            double expected = looked ? looked->workTimeDuration() : 0;
            EXPECT_EQ(cal->workTimeIntervalFrom(mar(d), mar(d + 1)), expected) << "March " << d;
        }
    }
}
