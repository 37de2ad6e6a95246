/*
 * Checks calendar arithmetic, intervals, symbols and zone handling against instants worked out by
 * utc(), which uses only std::chrono, so an error in the calendar cannot repeat itself in the
 * expected values. Most checks turn an instant into DateComponents or back and compare the whole
 * struct, so fields that should stay unset count as well. Locale and time zone are process-wide:
 * the fixture sets en_US and UTC before each test, and a test that needs others switches them
 * before the calls that depend on them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/foundation/time/Calendar.h"
#include "platform/foundation/time/Locale.h"

using platform::Calendar;
using platform::CalendarRange;
using platform::CalendarUnit;
using platform::DateComponents;

namespace {

// Seconds since 1970 of a UTC wall time, computed without ICU.
double utc(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
    using namespace std::chrono;
    // Whole days since 1970-01-01, so utc(1970, 1, 2) is 86400. The date must be a real one, since
    // the out-of-range values tested below go through Calendar and not through here.
    const sys_days day{year{y} / month{m} / std::chrono::day{d}};
    return static_cast<double>(day.time_since_epoch().count()) * 86400.0 + hh * 3600 + mm * 60 + ss;
}

// The same six fields that ymdhms() fills in. The two must stay in step, or comparing a result
// with an expected value fails on a field that only one side has set.
constexpr CalendarUnit kYmdhms = CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day | CalendarUnit::Hour |
                                 CalendarUnit::Minute | CalendarUnit::Second;

// Sets all six fields, zeros included, because a field holding 0 differs from an unset one. Values
// are not checked, so callers can pass day 32 or month 13 on purpose.
DateComponents ymdhms(long y, long mo, long d, long h = 0, long mi = 0, long s = 0) {
    DateComponents c;
    c.year = y;
    c.month = mo;
    c.day = d;
    c.hour = h;
    c.minute = mi;
    c.second = s;
    return c;
}

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setCurrentLocaleIdentifier("en_US");
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on in an
        // unknown zone.
        ASSERT_TRUE(platform::setCurrentTimeZoneIdentifier("UTC"));
    }
};

// Adding months or years keeps the day of the month where it exists and otherwise takes the last
// day of the target month: 31 January plus one month is 28 February in 2026 and 29 February in
// 2024. The time of day is kept.
TEST_F(CalendarTest, AddingMonthsAndYearsClampsToTheMonthEnd) {
    const Calendar cal = Calendar::gregorian();
    struct Case {
        double from;
        DateComponents add;
        DateComponents expected;
    };
    // Only the field to be added is set; the others stay unset and add nothing.
    DateComponents oneMonth;
    oneMonth.month = 1;
    DateComponents minusOneMonth;
    minusOneMonth.month = -1;
    DateComponents oneYear;
    oneYear.year = 1;
    DateComponents monthAndDay;
    monthAndDay.month = 1;
    monthAndDay.day = 1;
    const Case cases[] = {
        {utc(2026, 1, 31, 9), oneMonth, ymdhms(2026, 2, 28, 9)},
        {utc(2024, 1, 31, 9), oneMonth, ymdhms(2024, 2, 29, 9)},   // leap year
        {utc(2026, 3, 31), minusOneMonth, ymdhms(2026, 2, 28)},
        {utc(2024, 2, 29), oneYear, ymdhms(2025, 2, 28)},
        {utc(2026, 8, 31), oneMonth, ymdhms(2026, 9, 30)},
        {utc(2026, 1, 31), monthAndDay, ymdhms(2026, 3, 1)},       // month first, then day
        {utc(2026, 12, 31, 23, 59, 59), oneMonth, ymdhms(2027, 1, 31, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        const auto result = cal.dateByAdding(c.add, c.from);
        ASSERT_TRUE(result.has_value());
        // Compares wall-clock fields instead of seconds, so a failure shows which field is off.
        EXPECT_EQ(cal.components(kYmdhms, *result), c.expected) << "from " << c.from;
    }
}

// Adding a day keeps the wall-clock time and lets the elapsed seconds vary, while adding hours
// counts elapsed time. Each row is checked both ways around one day of 23, 25 or 24 hours.
TEST_F(CalendarTest, BerlinDaysOf23And25HoursKeepTheWallClock) {
    ASSERT_TRUE(platform::setCurrentTimeZoneIdentifier("Europe/Berlin"));
    const Calendar cal = Calendar::gregorian();
    struct Case {
        // Noon is well clear of the night-time clock change, so it names exactly one instant on
        // each of these days.
        DateComponents noonOfDay;
        double hours;
    };
    const Case cases[] = {
        {ymdhms(2026, 3, 29, 12), 23},  // clocks go forward
        {ymdhms(2026, 10, 25, 12), 25},  // clocks go back
        {ymdhms(2026, 6, 1, 12), 24},
    };
    for (const Case& c : cases) {
        const double noon = *cal.date(c.noonOfDay);
        const double start = cal.startOfDay(noon);
        // Steps from noon to the next day's noon before taking the start of the day. Adding 24
        // hours to the start would miss the next midnight on a changing day.
        const double next = cal.startOfDay(*cal.dateByAdding(CalendarUnit::Day, 1, noon));
        EXPECT_DOUBLE_EQ(next - start, c.hours * 3600) << *c.noonOfDay.month;
        EXPECT_EQ(cal.components(kYmdhms, start), ymdhms(2026, *c.noonOfDay.month, *c.noonOfDay.day));
        const auto day = cal.dateInterval(CalendarUnit::Day, noon);
        ASSERT_TRUE(day.has_value());
        EXPECT_EQ(*day, (platform::DateInterval{start, c.hours * 3600}));

        // A day added to 09:00 the day before lands on 09:00, and again the day after.
        const double nineBefore = *cal.date(ymdhms(2026, *c.noonOfDay.month, *c.noonOfDay.day - 1, 9));
        // For the 1 June row the day before was asked for as day 0 of June, which date() carries
        // back to 31 May.
        const double nineOn = *cal.dateByAdding(CalendarUnit::Day, 1, nineBefore);
        EXPECT_EQ(cal.components(kYmdhms, nineOn), ymdhms(2026, *c.noonOfDay.month, *c.noonOfDay.day, 9));
        // The clock change falls between the two nine o'clocks, so they are as far apart as the
        // day is long: 23 hours in March, 25 in October.
        EXPECT_DOUBLE_EQ(nineOn - nineBefore, (c.hours) * 3600);
        const double nineAfter = *cal.dateByAdding(CalendarUnit::Day, 1, nineOn);
        EXPECT_EQ(cal.components(kYmdhms, nineAfter), ymdhms(2026, *c.noonOfDay.month, *c.noonOfDay.day + 1, 9));
        // Hours are elapsed time: 24 of them from 09:00 miss 09:00 on a changing day.
        const double plus24h = *cal.dateByAdding(CalendarUnit::Hour, 24, nineBefore);
        // On the 23-hour day this is 9 + 24 - 23 = 10 o'clock, on the 25-hour day 8 o'clock, and
        // on the plain day 9.
        EXPECT_EQ(cal.component(CalendarUnit::Hour, plus24h), static_cast<long>(9 + 24 - c.hours));
    }
    // A wall time in the spring gap moves forward by the gap; one in the repeated autumn
    // hour is its first occurrence.
    EXPECT_EQ(cal.components(kYmdhms, *cal.date(ymdhms(2026, 3, 29, 2, 30))), ymdhms(2026, 3, 29, 3, 30));
    // 02:30 occurs first at two hours ahead of UTC, which is 00:30 UTC, and again an hour later at
    // 01:30 UTC.
    EXPECT_DOUBLE_EQ(*cal.date(ymdhms(2026, 10, 25, 2, 30)), utc(2026, 10, 25, 0, 30));
    // The second 02:00-03:00 of 25 October is an hour of its own.
    EXPECT_EQ(*cal.dateInterval(CalendarUnit::Hour, utc(2026, 10, 25, 1, 30)),
              (platform::DateInterval{utc(2026, 10, 25, 1), 3600.0}));
    // The explicit UTC offsets, as an outside check of the zone itself.
    EXPECT_EQ(platform::secondsFromGMT(utc(2026, 3, 29, 0, 59)), 3600);
    // The change comes at 01:00 UTC; the minute before it still has the winter offset of one hour.
    EXPECT_EQ(platform::secondsFromGMT(utc(2026, 3, 29, 1, 0)), 7200);
}

TEST_F(CalendarTest, StartOfDayIsTheFirstInstantWhenMidnightIsSkippedOrRepeated) {
    // Chile moves its clocks from 00:00 to 01:00 on 6 September 2026.
    const Calendar cal = Calendar::gregorian("America/Santiago");
    const double noon = *cal.date(ymdhms(2026, 9, 6, 12));
    const double start = cal.startOfDay(noon);
    EXPECT_EQ(cal.components(kYmdhms, start), ymdhms(2026, 9, 6, 1));
    // One second earlier is still the 5th, so 01:00 really is the first instant of the 6th and not
    // just the first one with a valid label.
    EXPECT_EQ(cal.components(CalendarUnit::Day, start - 1).day, 5);
    // Midnight at the old offset of four hours behind UTC; the clocks show 01:00 at that same
    // instant.
    EXPECT_DOUBLE_EQ(start, utc(2026, 9, 6, 4));

    // Cuba moves its clocks from 01:00 back to 00:00 on 1 November 2026: midnight occurs
    // twice and the day starts at the first one, 25 hours before the next day.
    const Calendar havana = Calendar::gregorian("America/Havana");
    const double noonHavana = *havana.date(ymdhms(2026, 11, 1, 12));
    // The first midnight is four hours behind UTC, the second five. The next day starts at 05:00
    // UTC, which gives the 25 hours below.
    EXPECT_DOUBLE_EQ(havana.startOfDay(noonHavana), utc(2026, 11, 1, 4));
    EXPECT_DOUBLE_EQ(havana.dateInterval(CalendarUnit::Day, noonHavana)->duration, 25 * 3600.0);
}

TEST_F(CalendarTest, ComponentsAndDatesRoundTrip) {
    const Calendar cal = Calendar::gregorian();
    // A quarter of a second has an exact binary form, so the nanosecond field can be compared for
    // equality.
    const double t = utc(2026, 12, 14, 5, 22, 53) + 0.25;
    const auto all = CalendarUnit::Era | kYmdhms | CalendarUnit::Weekday | CalendarUnit::WeekdayOrdinal |
                     CalendarUnit::Quarter | CalendarUnit::WeekOfYear | CalendarUnit::YearForWeekOfYear |
                     CalendarUnit::Nanosecond;
    const DateComponents c = cal.components(all, t);
    DateComponents expected = ymdhms(2026, 12, 14, 5, 22, 53);
    expected.era = 1;
    expected.weekday = 2;  // Monday
    // The 14th is the second Monday of the month: Mondays fall on the 7th and the 14th.
    expected.weekdayOrdinal = 2;
    expected.quarter = 4;
    // In en_US week 1 is the one holding 1 January, starting on Sunday 28 December 2025. Sunday 13
    // December 2026 is 350 days later, so it opens week 51.
    expected.weekOfYear = 51;
    expected.yearForWeekOfYear = 2026;
    expected.nanosecond = 250000000;
    EXPECT_EQ(c, expected);
    // Weekdays count from Sunday as 1, whichever day the week starts on.
    EXPECT_EQ(cal.component(CalendarUnit::Weekday, utc(1970, 1, 1)), 5);  // Thursday

    EXPECT_DOUBLE_EQ(*cal.date(ymdhms(2026, 12, 14, 5, 22, 53)), utc(2026, 12, 14, 5, 22, 53));
    // Missing fields default to year 1, 1 January, midnight.
    EXPECT_EQ(cal.components(kYmdhms | CalendarUnit::Era, *cal.date(DateComponents{})),
              [] { auto d = ymdhms(1, 1, 1); d.era = 1; return d; }());
    DateComponents monthOnly;
    monthOnly.year = 2026;
    monthOnly.month = 3;
    EXPECT_DOUBLE_EQ(*cal.date(monthOnly), utc(2026, 3, 1));
    // Out-of-range values carry over.
    EXPECT_DOUBLE_EQ(*cal.date(ymdhms(2026, 1, 32)), utc(2026, 2, 1));
    // Month 13 becomes January of the following year.
    EXPECT_DOUBLE_EQ(*cal.date(ymdhms(2026, 13, 1)), utc(2027, 1, 1));
    // A weekday within a numbered week; the second Sunday of March.
    DateComponents week;
    // A week number goes with its own year field, not with year, because the days around New Year
    // can belong to a week of the neighbouring year.
    week.yearForWeekOfYear = 2026;
    week.weekOfYear = 51;
    week.weekday = 2;
    EXPECT_DOUBLE_EQ(*cal.date(week), utc(2026, 12, 14));
    DateComponents ordinal;
    ordinal.year = 2026;
    ordinal.month = 3;
    ordinal.weekday = 1;
    ordinal.weekdayOrdinal = 2;
    // 1 March 2026 is itself a Sunday, so the second one is the 8th.
    EXPECT_DOUBLE_EQ(*cal.date(ordinal), utc(2026, 3, 8));
    DateComponents huge;
    // About a million million years, past what the calendar can represent: date() returns nothing
    // instead of a clamped instant. The shift needs a 64-bit long.
    huge.year = 1L << 40;
    EXPECT_FALSE(cal.date(huge).has_value());
}

TEST_F(CalendarTest, FirstWeekdayComesFromTheLocaleAndCanBeSet) {
    Calendar cal = Calendar::gregorian();
    EXPECT_EQ(cal.firstWeekday(), 1);  // Sunday in en_US
    const double wednesday = utc(2026, 12, 16, 15);
    // With Sunday first, the week of Wednesday the 16th starts on the 13th; after the change to
    // Monday below it starts on the 14th.
    EXPECT_EQ(cal.dateInterval(CalendarUnit::WeekOfYear, wednesday)->start, utc(2026, 12, 13));

    cal.setFirstWeekday(2);
    EXPECT_EQ(cal.firstWeekday(), 2);
    const auto week = cal.dateInterval(CalendarUnit::WeekOfYear, wednesday);
    EXPECT_EQ(*week, (platform::DateInterval{utc(2026, 12, 14), 7 * 86400.0}));

    platform::setCurrentLocaleIdentifier("de_DE");
    // Made after the locale change, so it takes its week rules from de_DE.
    const Calendar german = Calendar::gregorian();
    EXPECT_EQ(german.firstWeekday(), 2);
    EXPECT_EQ(german.minimumDaysInFirstWeek(), 4);
    // ISO weeks: 1 January 2027 is a Friday, so it still belongs to week 53 of 2026.
    const auto c = german.components(CalendarUnit::WeekOfYear | CalendarUnit::YearForWeekOfYear, utc(2027, 1, 1));
    // The week from 28 December to 3 January has only three days in 2027, fewer than the four a
    // first week needs, so it counts as the last week of 2026.
    EXPECT_EQ(c.weekOfYear, 53);
    EXPECT_EQ(c.yearForWeekOfYear, 2026);
}

TEST_F(CalendarTest, UnitIntervalsRangesAndDifferences) {
    const Calendar cal = Calendar::gregorian();
    const double t = utc(2024, 2, 10, 13, 45, 30);
    EXPECT_EQ(*cal.dateInterval(CalendarUnit::Month, t), (platform::DateInterval{utc(2024, 2, 1), 29 * 86400.0}));
    // January to March of a leap year: 31 + 29 + 31 = 91 days.
    EXPECT_EQ(*cal.dateInterval(CalendarUnit::Quarter, t), (platform::DateInterval{utc(2024, 1, 1), 91 * 86400.0}));
    EXPECT_EQ(*cal.dateInterval(CalendarUnit::Year, t), (platform::DateInterval{utc(2024, 1, 1), 366 * 86400.0}));
    EXPECT_EQ(*cal.dateInterval(CalendarUnit::Hour, t), (platform::DateInterval{utc(2024, 2, 10, 13), 3600.0}));
    EXPECT_EQ(*cal.dateInterval(CalendarUnit::Minute, t), (platform::DateInterval{utc(2024, 2, 10, 13, 45), 60.0}));
    // A weekday is a position within a week and not a span of time, so it has no interval.
    EXPECT_FALSE(cal.dateInterval(CalendarUnit::Weekday, t).has_value());

    EXPECT_EQ(cal.range(CalendarUnit::Day, CalendarUnit::Month, t), (CalendarRange{1, 29}));
    EXPECT_EQ(cal.range(CalendarUnit::Day, CalendarUnit::Month, utc(2026, 2, 10)), (CalendarRange{1, 28}));
    EXPECT_EQ(cal.range(CalendarUnit::Day, CalendarUnit::Month, utc(2026, 4, 10)), (CalendarRange{1, 30}));
    EXPECT_EQ(cal.range(CalendarUnit::Day, CalendarUnit::Year, t), (CalendarRange{1, 366}));
    EXPECT_EQ(cal.range(CalendarUnit::Month, CalendarUnit::Year, t), (CalendarRange{1, 12}));
    EXPECT_EQ(cal.range(CalendarUnit::Weekday, CalendarUnit::WeekOfYear, t), (CalendarRange{1, 7}));
    // A range needs the smaller unit first; years within a day give nothing.
    EXPECT_FALSE(cal.range(CalendarUnit::Year, CalendarUnit::Day, t).has_value());

    const auto ymd = CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day;
    DateComponents expected;
    // Units that were asked for come back as 0 when there is no difference, not unset, so the
    // expected year must be set too.
    expected.year = 0;
    expected.month = 1;
    expected.day = 1;
    // The largest unit goes first: one month from 31 January is clamped to 28 February, and one
    // more day reaches 1 March.
    EXPECT_EQ(cal.componentsBetween(ymd, utc(2026, 1, 31), utc(2026, 3, 1)), expected);
    const auto hms = CalendarUnit::Day | CalendarUnit::Hour | CalendarUnit::Minute | CalendarUnit::Second;
    // The end lies before the start, so the parts are negative: two days back to 1 January 12:30,
    // two hours to 10:30, then 30 minutes to 10:00.
    const DateComponents back = cal.componentsBetween(hms, utc(2026, 1, 3, 12, 30), utc(2026, 1, 1, 10));
    EXPECT_EQ(back.day, -2);
    EXPECT_EQ(back.hour, -2);
    EXPECT_EQ(back.minute, -30);
    EXPECT_EQ(back.second, 0);

    EXPECT_TRUE(cal.isDateInSameDay(utc(2026, 5, 1, 0, 0, 1), utc(2026, 5, 1, 23, 59, 59)));
    // The second argument stands in for the present. Only two hours separate these instants, but
    // midnight lies between them, and the calendar day decides.
    EXPECT_TRUE(cal.isDateInYesterday(utc(2026, 4, 30, 23), utc(2026, 5, 1, 1)));
    EXPECT_TRUE(cal.isDateInTomorrow(utc(2026, 5, 2, 8), utc(2026, 5, 1, 1)));
    EXPECT_FALSE(cal.isDateInToday(utc(2026, 5, 2, 8), utc(2026, 5, 1, 1)));
    // 13 December 2026 is a Sunday and the 14th a Monday.
    EXPECT_TRUE(cal.isDateInWeekend(utc(2026, 12, 13)));
    EXPECT_FALSE(cal.isDateInWeekend(utc(2026, 12, 14)));
}

TEST_F(CalendarTest, SymbolsFollowTheLocale) {
    const Calendar cal = Calendar::current();
    using platform::SymbolContext;
    using platform::SymbolWidth;
    const auto full = cal.weekdaySymbols();
    // The size is asserted before indexing, since reading past the end of a short list would be
    // undefined.
    ASSERT_EQ(full.size(), 7u);
    EXPECT_EQ(full[0], "Sunday");
    EXPECT_EQ(full[6], "Saturday");
    EXPECT_EQ(cal.weekdaySymbols(SymbolWidth::Short)[1], "Mon");
    // Index 4 is Thursday: the lists count from 0, while weekday numbers count from 1.
    EXPECT_EQ(cal.weekdaySymbols(SymbolWidth::VeryShort, SymbolContext::Standalone)[4], "T");
    const auto months = cal.monthSymbols(SymbolWidth::Short);
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months[11], "Dec");
    EXPECT_EQ(cal.monthSymbols(SymbolWidth::Full, SymbolContext::Standalone)[0], "January");
    EXPECT_EQ(cal.eraSymbols(), (std::vector<std::string>{"BC", "AD"}));
    EXPECT_EQ(cal.amSymbol(), "AM");

    platform::setCurrentLocaleIdentifier("de_DE");
    // The calendar made before the switch gives German names, so symbols follow the current locale
    // and are not fixed when the calendar is made.
    EXPECT_EQ(cal.monthSymbols()[2], "März");
    // Sunday stays at index 0 even though the German week starts on Monday; the list does not turn
    // with firstWeekday().
    EXPECT_EQ(cal.weekdaySymbols()[0], "Sonntag");
}

TEST_F(CalendarTest, CurrentCalendarFollowsTheLocalesCalendarSystem) {
    EXPECT_EQ(Calendar::current().identifier(), "gregorian");
    platform::setCurrentLocaleIdentifier("th_TH");
    const Calendar current = Calendar::current();
    EXPECT_EQ(current.identifier(), "buddhist");
    // The Buddhist year runs 543 ahead: 2026 + 543 = 2569. The gregorian() calendar below ignores
    // the locale's choice.
    EXPECT_EQ(current.component(CalendarUnit::Year, utc(2026, 6, 1)), 2569);
    EXPECT_EQ(Calendar::gregorian().component(CalendarUnit::Year, utc(2026, 6, 1)), 2026);
}

TEST_F(CalendarTest, ZoneChangesReachCachedCalendarsOnEveryThread) {
    const Calendar cal = Calendar::gregorian();  // follows the current zone
    const double t = utc(2026, 7, 1, 10);
    EXPECT_EQ(cal.component(CalendarUnit::Hour, t), 10);
    // Not a possible hour, so a worker that never stored its result would show up.
    long workerHour = -1;
    std::thread([&] { workerHour = cal.component(CalendarUnit::Hour, t); }).join();
    EXPECT_EQ(workerHour, 10);

    ASSERT_TRUE(platform::setCurrentTimeZoneIdentifier("Asia/Tokyo"));
    // The same calendar object, already used under UTC, must now answer for Tokyo, nine hours
    // ahead: 10 + 9 = 19.
    EXPECT_EQ(cal.component(CalendarUnit::Hour, t), 19);
    EXPECT_EQ(cal.timeZone(), "Asia/Tokyo");
    // A calendar with a zone of its own does not follow.
    EXPECT_EQ(Calendar::gregorian("UTC").component(CalendarUnit::Hour, t), 10);

    // Two threads at once, each with its own ICU calendar.
    long a = 0;
    // Each sum is written by one thread alone and read only after both joins, so the test itself
    // has no data race. Both threads share cal and add up the same 200 days, so the sums must
    // agree.
    long b = 0;
    std::thread first([&] {
        for (int i = 0; i < 200; ++i) a += cal.component(CalendarUnit::Day, t + i * 86400.0);
    });
    std::thread second([&] {
        for (int i = 0; i < 200; ++i) b += cal.component(CalendarUnit::Day, t + i * 86400.0);
    });
    first.join();
    second.join();
    EXPECT_EQ(a, b);
}

}  // namespace

namespace {

// An instant that is not a finite number yields empty components, no date, no interval and no
// weekend, so callers can tell it from a real answer without checking the input first.
TEST_F(CalendarTest, DamagedInstantsGiveNothing) {
    const Calendar cal = Calendar::gregorian("Europe/Berlin");
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        EXPECT_EQ(cal.components(kYmdhms, bad), DateComponents{});
        EXPECT_FALSE(cal.dateByAdding(CalendarUnit::Day, 1, bad).has_value());
        EXPECT_FALSE(cal.dateInterval(CalendarUnit::Day, bad).has_value());
        EXPECT_FALSE(cal.dateInterval(CalendarUnit::Hour, bad).has_value());
        // Here only the end of the span is bad, and that alone empties the whole result.
        EXPECT_EQ(cal.componentsBetween(CalendarUnit::Day, 0, bad), DateComponents{});
        EXPECT_FALSE(cal.isDateInWeekend(bad));
    }
    // Far outside the calendar's range: clamped by ICU, still no crash.
    EXPECT_TRUE(cal.components(CalendarUnit::Year, 1e300).year.has_value());
}

}  // namespace
