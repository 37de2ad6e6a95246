/*
 * Checks the formatting and parsing of dates against exact texts and timestamps, mostly for one
 * fixed instant. The fixture sets the process-wide locale and time zone before each test, because
 * formatters without settings of their own read them at the time of the call. The tests go from
 * the styles of one locale to patterns and zones, then to a change of locale and zone under an
 * existing formatter, and last to parsing, which turns such texts back into seconds since 1970.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "platform/foundation/time/DateFormatter.h"
#include "platform/foundation/time/Locale.h"

using platform::DateFormatter;
using platform::DateStyle;

namespace {

// Midnight of that day is 1797206400; 5 * 3600 + 22 * 60 + 53 = 19373 seconds more give this
// value.
constexpr double kMonday = 1797225773.0;  // Monday 14 December 2026, 05:22:53 UTC

class DateFormatterTest : public ::testing::Test {
protected:
    // One test below leaves the process in German with the Berlin zone, so both are set again
    // here, whatever ran before.
    void SetUp() override {
        platform::setCurrentLocaleIdentifier("en_US");
        ASSERT_TRUE(platform::setCurrentTimeZoneIdentifier("UTC"));
    }
};

TEST_F(DateFormatterTest, StylesInEnUs) {
    struct Case {
        DateStyle date;
        DateStyle time;
        const char* expected;
    };
    const Case cases[] = {
        {DateStyle::Short, DateStyle::None, "12/14/26"},
        {DateStyle::Medium, DateStyle::None, "Dec 14, 2026"},
        {DateStyle::Long, DateStyle::None, "December 14, 2026"},
        {DateStyle::Full, DateStyle::None, "Monday, December 14, 2026"},
        {DateStyle::None, DateStyle::Short, "5:22 AM"},  // a plain space before AM
        {DateStyle::None, DateStyle::Medium, "5:22:53 AM"},
        {DateStyle::Short, DateStyle::Short, "12/14/26, 5:22 AM"},
        {DateStyle::Medium, DateStyle::Short, "Dec 14, 2026, 5:22 AM"},
        {DateStyle::None, DateStyle::None, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateFormatter(c.date, c.time).format(kMonday), c.expected);
        EXPECT_EQ(DateFormatter::localizedString(kMonday, c.date, c.time), c.expected);
    }
}

TEST_F(DateFormatterTest, PatternsTemplatesAndZones) {
    const struct {
        const char* pattern;
        const char* expected;
    } patterns[] = {
        {"MMM", "Dec"},
        {"MMMM", "December"},
        {"EEE", "Mon"},
        {"EEEE", "Monday"},
        {"d MMM yyyy", "14 Dec 2026"},
        {"HH:mm", "05:22"},
        {"yyyy-MM-dd'T'HH:mm:ss.SSSZ", "2026-12-14T05:22:53.000+0000"},
    };
    for (const auto& p : patterns) {
        EXPECT_EQ(DateFormatter::withPattern(p.pattern).format(kMonday), p.expected) << p.pattern;
    }

    DateFormatter month;
    // A template names only the fields; the locale picks separators and width, so "Myyyy" gives
    // 12/2026 and a lone H becomes HH.
    month.setPatternFromTemplate("Myyyy");
    EXPECT_EQ(month.format(kMonday), "12/2026");
    DateFormatter hour;
    hour.setPatternFromTemplate("H");
    EXPECT_EQ(hour.effectivePattern(), "HH");

    const DateFormatter clock = DateFormatter::withPattern("HH:mm");
    // Berlin is one hour ahead of UTC in December and Kolkata five and a half, so 05:22 becomes
    // 06:22 and 10:52.
    EXPECT_EQ(clock.format(kMonday, "Europe/Berlin"), "06:22");
    EXPECT_EQ(clock.format(kMonday, "Asia/Kolkata"), "10:52");
    EXPECT_EQ(clock.format(kMonday), "05:22");  // the zone of one call does not stick
    DateFormatter own = clock;
    ASSERT_TRUE(own.setTimeZone("America/New_York"));
    // The refused name must leave New York in place: five hours behind UTC, 05:22 reads 00:22.
    EXPECT_FALSE(own.setTimeZone("Not/AZone"));
    EXPECT_EQ(own.format(kMonday), "00:22");
    EXPECT_EQ(own.format(std::nan("")), "");  // a damaged stored date
}

TEST_F(DateFormatterTest, FollowsTheCurrentLocaleAndZoneOnEveryThread) {
    const DateFormatter medium(DateStyle::Medium, DateStyle::Short);
    EXPECT_EQ(medium.format(kMonday), "Dec 14, 2026, 5:22 AM");
    platform::setCurrentLocaleIdentifier("de_DE");
    ASSERT_TRUE(platform::setCurrentTimeZoneIdentifier("Europe/Berlin"));
    // The formatter was built before the change, so it cannot have fixed its locale or zone at
    // construction.
    EXPECT_EQ(medium.format(kMonday), "14.12.2026, 06:22");
    std::string onWorker;
    std::thread([&] { onWorker = medium.format(kMonday); }).join();
    EXPECT_EQ(onWorker, "14.12.2026, 06:22");

    DateFormatter pinned(DateStyle::Medium, DateStyle::None);
    pinned.setLocale("en_US");
    EXPECT_EQ(pinned.format(kMonday), "Dec 14, 2026");
}

TEST_F(DateFormatterTest, ParsingIsStrictAndWholeText) {
    const DateFormatter dayMonthYear = DateFormatter::withPattern("d MMM yyyy");
    EXPECT_EQ(dayMonthYear.parse("14 Dec 2026"), 1797206400.0);
    EXPECT_EQ(dayMonthYear.parse("  14 Dec 2026 "), 1797206400.0);
    for (const char* bad : {"", "14 Dec", "14 Dec 2026 extra", "31 Foo 2026", "hello", "32 Dec 2026"}) {
        EXPECT_FALSE(dayMonthYear.parse(bad).has_value()) << bad;
    }

    EXPECT_EQ(DateFormatter(DateStyle::Short, DateStyle::None).parse("12/14/26"), 1797206400.0);
    // The short time style has no seconds, so they read as zero: 1797225773 - 53.
    EXPECT_EQ(DateFormatter(DateStyle::Short, DateStyle::Short).parse("12/14/26, 5:22 AM"), 1797225720.0);

    // Fields the pattern lacks come from 1 January 1970 in the formatter's zone.
    DateFormatter clock = DateFormatter::withPattern("HH:mm");
    EXPECT_EQ(clock.parse("05:22"), 5 * 3600.0 + 22 * 60);
    ASSERT_TRUE(clock.setTimeZone("Europe/Berlin"));
    // Berlin was one hour ahead of UTC in January 1970, so 05:22 there is 04:22 UTC, 15720
    // seconds.
    EXPECT_EQ(clock.parse("05:22"), 4 * 3600.0 + 22 * 60);

    // The machine format, in UTC with the POSIX locale; "Z" and offsets both parse.
    DateFormatter iso = DateFormatter::withPattern("yyyy-MM-dd'T'HH:mm:ss.SSSZ");
    iso.setLocale("en_US_POSIX");
    ASSERT_TRUE(iso.setTimeZone("UTC"));
    EXPECT_EQ(iso.parse("2026-12-14T05:22:53.000Z"), kMonday);
    // 06:22:53.5 at +0100 is 05:22:53.5 UTC. Halves and quarters are exact in a double, so plain
    // equality holds.
    EXPECT_EQ(iso.parse("2026-12-14T06:22:53.500+0100"), kMonday + 0.5);
    EXPECT_EQ(iso.format(kMonday + 0.25), "2026-12-14T05:22:53.250+0000");
}

}  // namespace
