// Three-point estimates of objects: ordering, derived points, expected time and buffer,
// entry in units through the actual calendar, period texts, fitting units and milestones.
#include <gtest/gtest.h>

#include <cmath>

#include "core/kivObject.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/time/Locale.h"
#include "tests/scheduling/SchedulingTestSupport.h"

using schedtest::at;

namespace {
// Estimates are stored in seconds whatever the unit of the object; this is a double because the
// times are.
constexpr double kHourE = 3600;
constexpr double U = -1;  // undefined
// Period texts join a number to its unit with a no-break space and separate the two parts with an
// ordinary one.
const std::string kNbsp = "\u00A0";

// Builds an object with unit type 3, hours, so a value of 2 in units is 7200 seconds. An argument
// left at U keeps that estimate undefined, which lets each test choose the points that have to be
// derived.
std::shared_ptr<kivObject> task(double te = U, double o = U, double m = U, double p = U) {
    auto t = kivObject::create();
    t->setTimeUnitType(3);
    t->setExpectedTimeDirect(te);
    t->setOptimisticTimeDirect(o);
    t->setMostLikelyTimeDirect(m);
    t->setPessimisticTimeDirect(p);
    return t;
}
}  // namespace

// The getters ending in R fill in missing points. A single value spreads in the ratio 1 : 2 : 3,
// so 6 hours expected give 3, 6 and 9, and 9 pessimistic give 3, 6 and 9 as well. Given points
// take precedence over the expected time: with 2 optimistic the result is 2, 4, 6, whatever the 6
// expected would suggest. Between 2 and 10 the most likely is the middle, 6; from 1 and 4 the
// pessimistic is as far above, 7. With nothing given, the points stay undefined.
TEST(Estimates, DerivedPointsFollowTheTables) {
    struct Case {
        const char* what;
        double te, o, m, p;
        double oR, mR, pR;
    } cases[] = {
        {"expected time alone", 6 * kHourE, U, U, U, 3 * kHourE, 6 * kHourE, 9 * kHourE},
        {"most likely alone", U, U, 4 * kHourE, U, 2 * kHourE, 4 * kHourE, 6 * kHourE},
        {"pessimistic alone", U, U, U, 9 * kHourE, 3 * kHourE, 6 * kHourE, 9 * kHourE},
        {"optimistic alone", U, 2 * kHourE, U, U, 2 * kHourE, 4 * kHourE, 6 * kHourE},
        {"expected and optimistic", 6 * kHourE, 2 * kHourE, U, U, 2 * kHourE, 4 * kHourE, 6 * kHourE},
        {"optimistic and pessimistic", U, 2 * kHourE, U, 10 * kHourE, 2 * kHourE, 6 * kHourE, 10 * kHourE},
        {"most likely and pessimistic, wide", U, U, 4 * kHourE, 9 * kHourE, 3 * kHourE, 4 * kHourE, 9 * kHourE},
        {"most likely and pessimistic, narrow", U, U, 4 * kHourE, 6 * kHourE, 2 * kHourE, 4 * kHourE, 6 * kHourE},
        {"optimistic and most likely", U, 1 * kHourE, 4 * kHourE, U, 1 * kHourE, 4 * kHourE, 7 * kHourE},
        {"all three given", 5 * kHourE, 2 * kHourE, 4 * kHourE, 9 * kHourE, 2 * kHourE, 4 * kHourE, 9 * kHourE},
        {"nothing", U, U, U, U, U, U, U},
    };
    for (const auto& k : cases) {
        auto t = task(k.te, k.o, k.m, k.p);
        EXPECT_DOUBLE_EQ(t->optimisticTimeR(), k.oR) << k.what;
        EXPECT_DOUBLE_EQ(t->mostLikelyTimeR(), k.mR) << k.what;
        EXPECT_DOUBLE_EQ(t->pessimisticTimeR(), k.pR) << k.what;
    }
}

// A setter pulls its value back to the nearest defined neighbour instead of moving that neighbour:
// 5 hours optimistic above 4 most likely is stored as 4. Undefined neighbours set no limit. The
// undefined mark itself must pass unclamped, otherwise -1 would be raised to the 3 hours of the
// optimistic point and an estimate could not be cleared.
TEST(Estimates, OrderingSettersKeepThePointsInOrder) {
    struct Case {
        const char* what;
        double o, m, p;
        int point;  // 0 optimistic, 1 most likely, 2 pessimistic
        double value, stored;
    } cases[] = {
        {"optimistic above most likely", U, 4 * kHourE, U, 0, 5 * kHourE, 4 * kHourE},
        {"pessimistic below most likely", 2 * kHourE, 4 * kHourE, U, 2, 3 * kHourE, 4 * kHourE},
        {"most likely above pessimistic", U, U, 8 * kHourE, 1, 10 * kHourE, 8 * kHourE},
        {"most likely below optimistic", 3 * kHourE, U, U, 1, 1 * kHourE, 3 * kHourE},
        {"undefined is stored as it is", 3 * kHourE, 4 * kHourE, 5 * kHourE, 1, U, U},
        {"in order", 2 * kHourE, 4 * kHourE, 9 * kHourE, 0, 1 * kHourE, 1 * kHourE},
    };
    for (const auto& k : cases) {
        auto t = task(U, k.o, k.m, k.p);
        double stored = 0;
        // The value is read back from the same point that was set, so clamping shows up directly
        // in the stored result.
        switch (k.point) {
            case 0: t->setOptimisticTime(k.value); stored = t->optimisticTime(); break;
            case 1: t->setMostLikelyTime(k.value); stored = t->mostLikelyTime(); break;
            default: t->setPessimisticTime(k.value); stored = t->pessimisticTime(); break;
        }
        EXPECT_DOUBLE_EQ(stored, k.stored) << k.what;
    }
}

TEST(Estimates, ExpectedTimeAndBuffer) {
    auto t = task();
    t->setOptimisticTimeInUnits(2);
    t->setMostLikelyTimeInUnits(4);
    t->setPessimisticTimeInUnits(9);
    // The expected time weights the most likely point four times: (2 + 4 * 4 + 9) / 6 = 4.5 hours.
    // The buffer is half of that.
    EXPECT_DOUBLE_EQ(t->expectedTime(), 4.5 * kHourE);
    EXPECT_DOUBLE_EQ(t->bufferTime(), 2.25 * kHourE);
    EXPECT_DOUBLE_EQ(t->bufferTimeInUnits(), 2.25);
    EXPECT_TRUE(t->isHaveExpectedTime());

    auto typed = task();
    typed->setExpectedTimeInUnits(6);
    // A typed expected time leaves the three stored points undefined; only the R getters derive
    // them. Code that needs to know what the user entered must therefore read the plain getters.
    EXPECT_EQ(typed->optimisticTime(), U);
    EXPECT_EQ(typed->mostLikelyTime(), U);
    EXPECT_EQ(typed->pessimisticTime(), U);
    EXPECT_DOUBLE_EQ(typed->optimisticTimeR(), 3 * kHourE);
    EXPECT_DOUBLE_EQ(typed->pessimisticTimeR(), 9 * kHourE);
    EXPECT_DOUBLE_EQ(typed->expectedTimeR(), 6 * kHourE);

    auto pessimistic = task();
    pessimistic->setPessimisticTime(9 * kHourE);
    // One point is enough for an expected time, since the others are derived first: (3 + 4 * 6 +
    // 9) / 6 = 6 hours.
    EXPECT_DOUBLE_EQ(pessimistic->expectedTime(), 6 * kHourE);

    // No estimate at all: the expected time reads 0 and the buffer -0.5.
    auto none = task();
    EXPECT_EQ(none->expectedTimeR(), 0);
    EXPECT_EQ(none->expectedTimeRT(), 0);
    // The value is half of the undefined mark, -1 / 2, so it must not be compared with U.
    EXPECT_EQ(none->bufferTime(), -0.5);
    EXPECT_EQ(none->bufferTimeR(), -0.5);
}

// An object starts without a unit, and setting a real time gives it the default one. An undefined
// value must not do so, or clearing an estimate would make the object look as if it had been given
// a unit.
TEST(Estimates, SettingAnExpectedTimeGivesAUnitAndClearsTheWarning) {
    auto t = kivObject::create();
    t->setIsTOCNoETWarn(true);
    EXPECT_FALSE(t->isHaveExpectedTime());
    t->setExpectedTime(2 * kHourE);
    EXPECT_EQ(t->timeUnitType(), kivObject::defaultTimeUnits());
    EXPECT_FALSE(t->isTOCNoETWarn());
    EXPECT_TRUE(t->isHaveExpectedTime());

    auto u = kivObject::create();
    u->setMostLikelyTimeInUnits(U);  // undefined gives no unit
    EXPECT_EQ(u->timeUnitType(), 0);
    // Unlike the estimates, the late start has no undefined state here: U is stored as 0.
    u->setLateStartTimeInUnits(U);
    EXPECT_EQ(u->lateStartTime(), 0);
}

// The calendar works 144000 of the 604800 seconds in a week. Getters ending in T turn work into
// elapsed time by that ratio, and the DirectT setters turn it back. Two working days are 57600
// seconds of work, 0.4 of the week's work, and so 241920 seconds elapsed.
TEST(Estimates, UnitsAndElapsedTimeThroughTheActualCalendar) {
    auto week = kivCalendar::create();
    kivCalendar::addCalendar(week);
    auto t = kivObject::create();
    t->setCalendar(week);
    t->setTimeUnitType(4);  // working days of 8 hours
    EXPECT_EQ(t->periodRatio(), 28800);
    t->setMostLikelyTimeInUnits(2);
    EXPECT_DOUBLE_EQ(t->mostLikelyTime(), 57600);
    EXPECT_DOUBLE_EQ(t->mostLikelyTimeInUnits(), 2);
    EXPECT_DOUBLE_EQ(t->mostLikelyTimeRT(), 57600.0 / 144000 * 604800);
    EXPECT_DOUBLE_EQ(t->mostLikelyTimeDirectT(), 57600.0 / 144000 * 604800);
    t->setPessimisticTimeDirectT(604800);  // an elapsed week is a working week
    EXPECT_DOUBLE_EQ(t->pessimisticTime(), 144000);
    // The undefined mark is passed through in both directions; scaled by the ratio it would no
    // longer be recognised as -1.
    t->setOptimisticTimeDirectT(U);
    EXPECT_EQ(t->optimisticTime(), U);
    EXPECT_EQ(t->optimisticTimeDirectT(), U);

    auto plain = kivObject::create();
    plain->setTimeUnitType(4);
    // Without a calendar a day has 24 hours, and work and elapsed time are the same.
    EXPECT_EQ(plain->periodRatio(), 86400);
    plain->setExpectedTimeDirect(3600);
    EXPECT_EQ(plain->expectedTimeDirectT(), 3600);
}

TEST(Estimates, UnitNamesAndPeriodTexts) {
    EXPECT_EQ(kivObject::periodTypeString(3, true), "h");
    EXPECT_EQ(kivObject::periodTypeString(7, false), "weeks");
    // Unit 8 has no name, which also shows in its row of the table below. A month counts as 30
    // days, 2592000 seconds.
    EXPECT_EQ(kivObject::periodTypeString(8, true), "");
    EXPECT_EQ(kivObject::periodRatio(5), 2592000);

    kivCalendar eightHours;  // 8-hour working days
    // A text shows the whole units and then the rest in a smaller unit. The calendar sets the
    // length of a day: a quarter is 2 hours of 8 but 6 hours of 24. A rest that rounds up to a
    // full unit is carried, as 0.995 hours are 59.7 minutes and make 3 h. Seconds have nothing
    // smaller and keep their decimals, and 0.015 months are 10.8 hours, shown as 11.
    struct Case {
        float value;
        int32_t unit;
        const kivCalendar* calendar;
        std::string text;
    } cases[] = {
        {2.5f, 3, nullptr, "2" + kNbsp + "h 30" + kNbsp + "min"},
        {3.0f, 4, nullptr, "3" + kNbsp + "d"},
        {1.25f, 4, &eightHours, "1" + kNbsp + "d 2" + kNbsp + "h"},
        {1.25f, 4, nullptr, "1" + kNbsp + "d 6" + kNbsp + "h"},
        {1.97f, 4, &eightHours, "2" + kNbsp + "d"},  // the rest rounds to a whole day
        {0.75f, 1, nullptr, "0.75" + kNbsp + "sec"},
        {2.995f, 3, nullptr, "3" + kNbsp + "h"},
        {1.5f, 2, nullptr, "1" + kNbsp + "min 30" + kNbsp + "sec"},
        {1.5f, 5, nullptr, "1" + kNbsp + "mo 15" + kNbsp + "d"},
        {1.5f, 6, nullptr, "1" + kNbsp + "y 6" + kNbsp + "mo"},
        {2.5f, 7, nullptr, "2" + kNbsp + "w 4" + kNbsp + "d"},  // 3.5 days round away from zero
        {1.015f, 5, nullptr, "1" + kNbsp + "mo 11" + kNbsp + "h"},  // no whole day: hours
        {1.5f, 8, nullptr, "1" + kNbsp + " 2" + kNbsp + "mo"},
        {1.0f, 0, nullptr, "- - - "},
    };
    for (const auto& k : cases)
        EXPECT_EQ(kivObject::stringForPeriod(k.value, k.unit, k.calendar), k.text) << k.value << " in " << k.unit;
}

// The pairs sit on both sides of each limit. Unit codes do not follow size: weeks, 7, lie between
// days, 4, and months, 5. Days last through 20, weeks from 21 to 70 days, months from 71 to 730,
// and years start at 731.
TEST(Estimates, BestFittingUnits) {
    struct Case {
        double seconds;
        int32_t unit;
    } cases[] = {{59, 1},          {60, 2},           {3599, 2},         {3600, 3},         {86399, 3},
                 {86400, 4},       {20 * 86400, 4},   {21 * 86400, 7},   {70 * 86400, 7},   {71 * 86400, 5},
                 {730 * 86400, 5}, {731 * 86400, 6}};
    for (const auto& k : cases) EXPECT_EQ(kivObject::bestFitUnitsForInterval(k.seconds), k.unit) << k.seconds;
}

TEST(Estimates, ObjectTexts) {
    auto t = task(2.5 * kHourE);
    EXPECT_EQ(t->objectTimeString(), "2" + kNbsp + "h 30" + kNbsp + "min");
    EXPECT_EQ(t->objectTimeStringExt(), t->objectTimeString());  // no timing
    t->setLateStartTimeDirect(1.5 * kHourE);
    // The late start is an offset, so its text carries a plus sign.
    EXPECT_EQ(t->objectLateStartTimeString(), "+1" + kNbsp + "h 30" + kNbsp + "min");
    t->setObjectPeriodType(7);
    t->setObjectPeriodLenght(2);
    EXPECT_EQ(t->objectPeriodString(), "2" + kNbsp + "w");

    // A missing date gives a missing text, not an empty one.
    EXPECT_EQ(kivObject::dateString(std::nullopt, true), std::nullopt);
    auto day = kivObject::dateString(at(2026, 3, 2, 10, 30), true);
    auto full = kivObject::dateString(at(2026, 3, 2, 10, 30), false);
    ASSERT_TRUE(day && full);
    EXPECT_EQ(*day, "3/2/26");
    // The full text begins with exactly the short date and has the time after it.
    EXPECT_EQ(full->find(*day), 0u);
    EXPECT_NE(full->find("10:30"), std::string::npos);
}

TEST(Estimates, MilestoneDatesOfResources) {
    const double now = at(2026, 3, 2, 10);
    // The clock is fixed because the milestone is counted from the current time; with a running
    // clock the exact comparisons below would fail.
    platform::Clock::set(now);
    auto resource = kivObject::kivObjectByType(200);
    ASSERT_TRUE(resource);
    resource->setSomeMilestoneDate();
    EXPECT_EQ(resource->objectDate(), now + 2592000);  // 30 elapsed days without a calendar

    // Placed by analysis: counted from the project's start, today's when none is known.
    resource->setExpectedStartTime(2 * 86400);
    resource->setSomeMilestoneDate();
    // The count starts at midnight of 2 March and not at 10:00: 2 + 30 days later is 3 April,
    // 0:00.
    EXPECT_EQ(resource->objectDate(), at(2026, 3, 2) + 2 * 86400 + 2592000);

    auto week = kivCalendar::create();
    kivCalendar::addCalendar(week);
    resource->setCalendar(week);
    // Back at 0 the expected start no longer counts as a placement, so the date is again taken
    // from now. With a calendar, the 30 elapsed days are first turned into work, which is then
    // laid out over working time.
    resource->setExpectedStartTime(0);
    resource->setSomeMilestoneDate();
    EXPECT_EQ(resource->objectDate(), week->dateByAddingTo(now, week->workFromTime(2592000)));

    resource->removeMilestoneDate();
    EXPECT_EQ(resource->objectDate(), std::nullopt);

    // An object of type 100 gets no date from the same call, so callers must expect it to stay
    // empty.
    auto process = kivObject::kivObjectByType(100);
    process->setSomeMilestoneDate();
    EXPECT_EQ(process->objectDate(), std::nullopt);
}
