// Which dates an exception covers, equality, copies and the archive form.
#include <gtest/gtest.h>

#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/time/Locale.h"
#include "tests/scheduling/SchedulingTestSupport.h"

using schedtest::annual;
using schedtest::at;
using schedtest::day;
using schedtest::oneDay;
using schedtest::period;

TEST(CalendarException, CoveredSpans) {
    // The span includes its first instant and excludes its last: 23:59 on the day is covered,
    // midnight of 9 March is not.
    auto single = oneDay(at(2026, 3, 8));
    EXPECT_TRUE(single->isActualFor(at(2026, 3, 8), nullptr));
    EXPECT_TRUE(single->isActualFor(at(2026, 3, 8, 23, 59), nullptr));
    EXPECT_FALSE(single->isActualFor(at(2026, 3, 9), nullptr));
    EXPECT_FALSE(single->isActualFor(at(2026, 3, 7, 23, 59), nullptr));

    // A period keeps its clock times, so it begins at noon on the 2nd and ends just before noon on
    // the 4th.
    auto span = period(at(2026, 3, 2, 12), at(2026, 3, 4, 12));
    EXPECT_TRUE(span->isActualFor(at(2026, 3, 2, 12), nullptr));
    EXPECT_TRUE(span->isActualFor(at(2026, 3, 4, 11, 59), nullptr));
    EXPECT_FALSE(span->isActualFor(at(2026, 3, 4, 12), nullptr));

    // An annual exception matches month and day in whatever year. 2026 has no 29 February, and the
    // exception then moves to neither 28 February nor 1 March.
    auto leap = annual(2, 29);
    EXPECT_TRUE(leap->isActualFor(at(2024, 2, 29, 10), nullptr));
    EXPECT_TRUE(leap->isActualFor(at(2028, 2, 29), nullptr));
    EXPECT_FALSE(leap->isActualFor(at(2026, 3, 1), nullptr));
    EXPECT_FALSE(leap->isActualFor(at(2026, 2, 28), nullptr));
    // Given components decide over the date.
    platform::DateComponents c;
    c.month = 2;
    c.day = 29;
    // The date is in June, but the components say 29 February, so the exception applies.
    EXPECT_TRUE(leap->isActualFor(at(2026, 6, 1), &c));

    // An exception that was given no type or dates covers nothing.
    kivCalendarException blank;
    EXPECT_FALSE(blank.isActualFor(at(2026, 3, 8), nullptr));
}

// A one-day exception from a midnight runs to the next local midnight: 23 or 25 hours on the
// clock-change days of Berlin, always 24 hours in a zone without daylight saving.
TEST(CalendarException, OneDayCoversItsLocalDay) {
    struct Case {
        const char* zone;
        long month, dayOfMonth;
        double hours;
    } cases[] = {
        {"Europe/Berlin", 3, 29, 23},
        {"Europe/Berlin", 10, 25, 25},
        {"Europe/Berlin", 3, 8, 24},
        {"UTC", 3, 29, 24},
        {"UTC", 10, 25, 24},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.zone) + " " + std::to_string(k.month) + "/" + std::to_string(k.dayOfMonth));
        // The zone has to be set before at() is called, because the midnights below are local to
        // it.
        ASSERT_TRUE(platform::setCurrentTimeZoneIdentifier(k.zone));
        const double start = at(2026, k.month, k.dayOfMonth), next = at(2026, k.month, k.dayOfMonth + 1);
        // This checks the zone data first: 23 hours are 82800 seconds and 25 are 90000.
        EXPECT_EQ(next - start, k.hours * 3600);
        // Adding a fixed 86400 seconds would be wrong on the change days. On 29 March it would
        // reach 1:00 of the next day, and on 25 October it would stop at 23:00 and leave the last
        // hour uncovered.
        EXPECT_EQ(kivCalendarException::oneDayEnd(start), next);
        auto e = oneDay(start);
        EXPECT_TRUE(e->isActualFor(start, nullptr));
        EXPECT_TRUE(e->isActualFor(next - 1, nullptr));  // just before midnight
        EXPECT_FALSE(e->isActualFor(next, nullptr));     // at midnight the next day begins
        EXPECT_FALSE(e->isActualFor(start - 1, nullptr));
    }
}

TEST(CalendarException, Equality) {
    auto hours = day({{9 * 3600, 10 * 3600, 100}});
    EXPECT_TRUE(annual(3, 8)->isEqualTo(annual(3, 8, hours).get()) == false);  // isWorking differs
    // The hours and capacities differ, but both exceptions are working and fall on the same date,
    // which is enough for equality. Code that must notice changed hours has to compare the day
    // times itself.
    auto a = annual(3, 8, hours), b = annual(3, 8, day({{11 * 3600, 12 * 3600, 50}}));
    EXPECT_TRUE(a->isEqualTo(b.get()));  // day times are not compared
    EXPECT_FALSE(annual(3, 8)->isEqualTo(annual(3, 9).get()));

    auto off = oneDay(at(2026, 3, 8));
    auto on = oneDay(at(2026, 3, 8));
    on->setIsWorking(true);
    EXPECT_FALSE(off->isEqualTo(on.get()));
    EXPECT_TRUE(off->isEqualTo(oneDay(at(2026, 3, 8)).get()));
    EXPECT_FALSE(off->isEqualTo(oneDay(at(2026, 3, 9)).get()));
    // Periods with the same start differ when their ends differ.
    EXPECT_FALSE(period(1, 2)->isEqualTo(period(1, 3).get()));
    EXPECT_FALSE(off->isEqualTo(nullptr));

    kivCalendarException noType, other;
    // Without a type, two missing day times do not count as equal. Once both are set they are
    // compared by content, so a copy of the hours matches.
    EXPECT_FALSE(noType.isEqualTo(&other));  // type 0 compares day times, none here
    other.setDayTimes(hours);
    noType.setDayTimes(hours->copy());
    EXPECT_TRUE(noType.isEqualTo(&other));
}

TEST(CalendarException, CopyIsDeep) {
    auto e = period(10, 20, day({{9 * 3600, 10 * 3600, 100}}));
    auto c = e->copy();
    EXPECT_TRUE(c->isEqualTo(e.get()));
    EXPECT_EQ(c->to(), e->to());
    ASSERT_TRUE(c->dayTimes());
    // The pointers must differ while the contents agree. Were the day shared, editing the hours of
    // the copy would change the original too.
    EXPECT_NE(c->dayTimes(), e->dayTimes());
    EXPECT_TRUE(c->dayTimes()->isEqualTo(e->dayTimes().get()));
}

TEST(CalendarException, ArchiveRoundTrip) {
    kivCalendar::registerCodingClasses();
    // The list has one exception of each type, and just the annual one has hours.
    for (const auto& e : {oneDay(at(2026, 3, 8)), period(at(2026, 3, 1), at(2026, 4, 1)),
                          annual(12, 25, day({{9 * 3600, 12 * 3600, 80}}))}) {
        auto data = platform::KeyedArchiver::archivedData(platform::ArchiveValue(e));
        auto back = platform::KeyedUnarchiver::unarchivedObject<kivCalendarException>(data, kivCalendar::codingClasses());
        ASSERT_TRUE(back.ok()) << back.error();
        const auto& d = back.value();
        EXPECT_TRUE(d->isEqualTo(e.get()));
        EXPECT_EQ(d->from(), e->from());
        EXPECT_EQ(d->to(), e->to());
        // Missing day times must come back as missing, not as an empty day. The hours get their
        // own comparison below since isEqualTo can pass over them.
        EXPECT_EQ(d->dayTimes() != nullptr, e->dayTimes() != nullptr);
        if (e->dayTimes()) {
            EXPECT_TRUE(d->dayTimes()->isEqualTo(e->dayTimes().get()));
        }
    }
}
