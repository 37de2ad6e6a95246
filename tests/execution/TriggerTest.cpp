// Triggers: fire dates by kind (calendar and Gregorian units, truncation, month ends, a
// daylight-saving change), firing and taking back per mode, the change of kind, port triggers
// and the manual tap.
#include <gtest/gtest.h>

#include "execution/kivTrigger.h"
#include "execution/kivTriggerWatch.h"
#include "platform/foundation/time/Locale.h"
#include "tests/execution/RunEngineFixture.h"

using namespace runtest;

namespace {

class Trigger : public RunEngineTest {
protected:
    std::shared_ptr<kivTrigger> trigger(int64_t type, std::shared_ptr<kivDiagramm> in = nullptr) {
        auto t = std::dynamic_pointer_cast<kivTrigger>(object("T", ObjectTypeTrigger, in));
        t->setAltCount(static_cast<uint64_t>(type));
        return t;
    }

    // A delay trigger of `length` units started (real mode) at `start`.
    std::shared_ptr<kivTrigger> delay(int32_t unit, float length, double start) {
        auto t = trigger(TriggerTypeDelay);
        t->setObjectPeriodType(unit);
        t->setObjectPeriodLenght(length);
        t->runOn(start, kReal, std::nullopt);
        return t;
    }
};

TEST_F(Trigger, DelayFireDatesInGregorianUnits) {
    // Starts are given as wall-clock fields, so each case reads in its own zone.
    struct Wall {
        long y, mo, d, h;
    };
    struct Row {
        const char* zone;
        Wall start;
        int32_t unit;
        float length;
        const char* expected;
    };
    const Row rows[] = {
        {"UTC", {2026, 3, 2, 9}, 1, 90.7f, "2026-03-02 09:01:30"},    // seconds, truncated
        {"UTC", {2026, 3, 2, 9}, 2, 2.9f, "2026-03-02 09:02:00"},     // minutes, truncated
        {"UTC", {2026, 3, 2, 9}, 3, 1.5f, "2026-03-02 10:00:00"},     // hours, truncated
        {"UTC", {2026, 3, 2, 9}, 4, 3, "2026-03-05 09:00:00"},        // days
        {"UTC", {2026, 1, 31, 9}, 5, 1, "2026-02-28 09:00:00"},       // month end clamps
        {"UTC", {2028, 2, 29, 9}, 6, 1, "2029-02-28 09:00:00"},       // leap day clamps
        {"UTC", {2026, 3, 2, 9}, 7, 2, "2026-03-16 09:00:00"},        // weeks of seven days
        {"UTC", {2026, 3, 2, 9}, 0, 5, "2026-03-02 09:00:00"},        // no unit adds nothing
        {"UTC", {2026, 3, 2, 9}, 9, 5, "2026-03-02 09:00:00"},        // unknown unit too
        // Across the spring change in Berlin (29 March 2026, 02:00 -> 03:00): a day keeps the
        // wall-clock time (23 hours pass), hours count elapsed time.
        {"Europe/Berlin", {2026, 3, 28, 12}, 4, 1, "2026-03-29 12:00:00"},
        {"Europe/Berlin", {2026, 3, 28, 12}, 3, 24, "2026-03-29 13:00:00"},
        {"Europe/Berlin", {2026, 3, 28, 12}, 7, 1, "2026-04-04 12:00:00"},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(platform::setCurrentTimeZoneIdentifier(row.zone));
        const double start = at(row.start.y, row.start.mo, row.start.d, row.start.h);
        auto t = delay(row.unit, row.length, start);
        const auto f = t->fireDate(kReal, std::nullopt);
        ASSERT_TRUE(f.has_value()) << row.expected;
        EXPECT_EQ(local(*f), row.expected) << row.zone << " unit " << row.unit << " x " << row.length;
    }
}

TEST_F(Trigger, DelayAndDateInWorkingTime) {
    // With a working calendar a delay counts working time: two weeks are 80 working hours,
    // Monday 09:00 of the first week to Friday 17:00 of the second.
    auto cal = nineToFive();
    auto t = trigger(TriggerTypeDelay);
    t->setCalendar(cal);
    t->setObjectPeriodType(7);
    t->setObjectPeriodLenght(2);
    t->runOn(monday(9), kPlan, std::nullopt);
    EXPECT_EQ(local(*t->fireDate(kPlan, std::nullopt)), local(monday(17, 11)));

    // A fire date on a Saturday moves into working time: to Friday's close.
    auto d = trigger(TriggerTypeDate);
    d->setCalendar(cal);
    d->setObjectDate(monday(12, 5));
    d->runOn(monday(9), kPlan, std::nullopt);
    EXPECT_EQ(local(*d->fireDate(kPlan, std::nullopt)), local(monday(17, 4)));
}

TEST_F(Trigger, NoFireDateWithoutARunningTimingOrForOtherKinds) {
    auto d = trigger(TriggerTypeDate);
    d->setObjectDate(monday(10));
    EXPECT_EQ(d->fireDate(kReal, std::nullopt), std::nullopt);  // no timing
    d->runOn(monday(9), kReal, std::nullopt);
    EXPECT_EQ(d->fireDate(kReal, std::nullopt), monday(10));
    d->realTiming()->setIsStopped(true);
    EXPECT_EQ(d->fireDate(kReal, std::nullopt), std::nullopt);

    auto unset = trigger(TriggerTypeDate);
    unset->runOn(monday(9), kReal, std::nullopt);
    EXPECT_EQ(unset->fireDate(kReal, std::nullopt), std::nullopt);
    for (int64_t type : {TriggerTypeManual, TriggerTypePort}) {
        auto other = trigger(type);
        other->setObjectDate(monday(10));
        other->runOn(monday(9), kReal, std::nullopt);
        EXPECT_EQ(other->fireDate(kReal, std::nullopt), std::nullopt) << type;
    }
}

TEST_F(Trigger, DateTriggerFiringPerMode) {
    setNow(monday(12));
    struct Case {
        int32_t mode;
        double date;
        bool fires;
    };
    const Case cases[] = {
        {kReal, monday(11), true},    // passed: fires at once, at its date
        {kReal, monday(12), true},    // exactly now
        {kReal, monday(14), false},   // still to come: waits for the watch
        {kReal, monday(8), false},    // before the start: never in this context
        {kPlan, monday(14), true},    // plan: fires at the date even in the future
        {kPlan, monday(8), false},    // plan: before the start, never
    };
    for (const auto& c : cases) {
        auto t = trigger(TriggerTypeDate);
        t->setObjectDate(c.date);
        auto next = object("Next");
        link(t, next);
        t->runOn(monday(9), c.mode, std::nullopt);
        auto timing = t->timingFor(std::nullopt, c.mode);
        ASSERT_NE(timing, nullptr);
        if (c.fires) {
            EXPECT_EQ(timing->progress(), 1.0f) << c.mode << " " << local(c.date);
            EXPECT_EQ(timing->end(), c.date);
            // The completion is carried on to the successor.
            ASSERT_NE(next->timingFor(std::nullopt, c.mode), nullptr);
            EXPECT_EQ(next->timingFor(std::nullopt, c.mode)->start(), c.date);
        } else {
            EXPECT_EQ(timing->progress(), 0.0f) << c.mode << " " << local(c.date);
            EXPECT_EQ(next->timingFor(std::nullopt, c.mode), nullptr);
        }
    }
}

TEST_F(Trigger, MovingTheStartFiresOrTakesBack) {
    setNow(monday(12));
    // Real: a fired date trigger whose start moves past its date is taken back.
    auto t = trigger(TriggerTypeDate);
    t->setObjectDate(monday(10));
    t->runOn(monday(9), kReal, std::nullopt);
    ASSERT_EQ(t->realTiming()->progress(), 1.0f);
    t->setStartDate(monday(11), true, kReal, std::nullopt);
    EXPECT_EQ(t->realTiming()->progress(), 0.0f);
    // Back before the date: it fires again at the date.
    t->setStartDate(monday(9.5), true, kReal, std::nullopt);
    EXPECT_EQ(t->realTiming()->progress(), 1.0f);
    EXPECT_EQ(t->realTiming()->end(), monday(10));

    // Plan: a trigger that has an end takes the fire date as its end; the record keeps an end
    // never before its start, so a date before the new start ends it at that start.
    auto p = trigger(TriggerTypeDate);
    p->setObjectDate(monday(10));
    p->runOn(monday(9), kPlan, std::nullopt);
    ASSERT_EQ(p->planTiming()->end(), monday(10));
    p->setStartDate(monday(11), true, kPlan, std::nullopt);
    EXPECT_EQ(p->planTiming()->start(), monday(11));
    EXPECT_EQ(p->planTiming()->end(), monday(11));
    EXPECT_EQ(p->planTiming()->progress(), 1.0f);
    p->setObjectDate(monday(13));
    p->setStartDate(monday(12), true, kPlan, std::nullopt);
    EXPECT_EQ(p->planTiming()->end(), monday(13));

    // A stopped timing is never moved, fired or taken back.
    auto s = trigger(TriggerTypeDate);
    s->setObjectDate(monday(10));
    s->runOn(monday(11), kReal, std::nullopt);
    s->realTiming()->setIsStopped(true);
    s->setStartDate(monday(9), true, kReal, std::nullopt);
    EXPECT_EQ(s->realTiming()->start(), monday(11));
    EXPECT_EQ(s->realTiming()->progress(), 0.0f);
}

TEST_F(Trigger, TakingBackARealFiringRearmsIt) {
    setNow(monday(12));
    auto t = trigger(TriggerTypeDate);
    t->setObjectDate(monday(10));
    t->runOn(monday(9), kReal, std::nullopt);
    ASSERT_EQ(t->realTiming()->progress(), 1.0f);
    t->setProgress(0.0f, kReal, std::nullopt);
    // Its date has passed, so it fires again at once, at its date.
    EXPECT_EQ(t->realTiming()->progress(), 1.0f);
    EXPECT_EQ(t->realTiming()->end(), monday(10));
}

TEST_F(Trigger, ChangingTheKind) {
    setNow(monday(12));
    auto t = trigger(TriggerTypeDate);
    t->setObjectDate(monday(10));
    t->runOn(monday(9), kReal, std::nullopt);
    ASSERT_EQ(t->realTiming()->progress(), 1.0f);
    t->setIsNeedSave(false);
    // Manual: the firing is taken back and nothing fires it again.
    t->setTriggerType(TriggerTypeManual);
    EXPECT_EQ(t->realTiming()->progress(), 0.0f);
    EXPECT_TRUE(t->isNeedSave());
    EXPECT_EQ(t->typeDescription(), "Manual activation");

    // Date: an unset date becomes now, and the trigger fires at it.
    t->setObjectDate(std::nullopt);
    t->setTriggerType(TriggerTypeDate);
    EXPECT_EQ(t->objectDate(), monday(12));
    EXPECT_EQ(t->realTiming()->progress(), 1.0f);
    EXPECT_EQ(t->realTiming()->end(), monday(12));

    // Delay: no unit yet takes the default unit and a length of 1.
    kivObject::setDefaultTimeUnits(3);
    t->setObjectPeriodType(0);
    t->setTriggerType(TriggerTypeDelay);
    EXPECT_EQ(t->objectPeriodType(), 3);
    EXPECT_EQ(t->objectPeriodLenght(), 1.0f);
    EXPECT_EQ(t->realTiming()->end(), monday(10));  // 09:00 + 1 hour
    EXPECT_EQ(kivTrigger::typeDescription(7), "Manual activation");

    // The watched port belongs to port triggers alone.
    t->setActivePort(3);
    EXPECT_EQ(t->numberParm1(), 0);
    EXPECT_EQ(t->activePort(), 0);
    t->setTriggerType(TriggerTypePort);
    t->setActivePort(3);
    EXPECT_EQ(t->activePort(), 3);
}

TEST_F(Trigger, PortTriggerFollowsItsHoldersPort) {
    setNow(monday(12));
    // Source -> (port B) Holder, whose drill-down holds a port trigger watching port B.
    auto source = object("Source");
    auto holder = object("Holder");
    link(source, holder, 2);
    auto inner = drillDown(holder);
    auto t = trigger(TriggerTypePort, inner);
    t->setNumberParm1(2);
    auto after = object("After", kProcessType, inner);
    link(t, after);

    source->runOn(monday(9), kReal, std::nullopt);
    source->setProgress(1.0f, monday(10), kReal, std::nullopt);
    ASSERT_NE(holder->realTiming(), nullptr);
    ASSERT_NE(t->realTiming(), nullptr);
    // The port's run date is the source's end; the trigger started later, so it fires at its start.
    EXPECT_EQ(t->realTiming()->progress(), 1.0f);
    EXPECT_EQ(t->realTiming()->end(), t->realTiming()->start());
    ASSERT_NE(after->realTiming(), nullptr);

    // Watching another port: no run there, so the firing is taken back.
    t->setActivePort(1);
    EXPECT_EQ(t->realTiming()->progress(), 0.0f);
    t->setActivePort(2);
    EXPECT_EQ(t->realTiming()->progress(), 1.0f);

    // A port trigger outside a drill-down never fires; a completion is taken back.
    auto loose = trigger(TriggerTypePort);
    loose->runOn(monday(9), kReal, std::nullopt);
    EXPECT_EQ(loose->realTiming()->progress(), 0.0f);
    loose->realTiming()->setProgress(1.0f);
    loose->checkTrigger(kReal, std::nullopt);
    EXPECT_EQ(loose->realTiming()->progress(), 0.0f);
}

TEST_F(Trigger, PortTriggerInADrillDownPassReadsTheHoldersPass) {
    // The holder runs in pass "a"; its drill-down's objects run in "a/".
    auto source = object("Source");
    auto holder = object("Holder");
    link(source, holder, 1);
    auto inner = drillDown(holder);
    auto t = trigger(TriggerTypePort, inner);
    t->setNumberParm1(1);
    auto done = kivTiming::newTimingFor(source);
    done->setContext(std::string("a"));
    done->setStart(monday(8));
    done->setEnd(monday(9));
    done->setProgress(1.0f);
    source->addTiming(done);
    auto own = kivTiming::newTimingFor(t);
    own->setContext(std::string("a/"));
    own->setStart(monday(8));
    t->addTiming(own);
    t->checkTrigger(kReal, std::string("a/"));
    EXPECT_EQ(own->progress(), 1.0f);
    EXPECT_EQ(own->end(), monday(9));
}

TEST_F(Trigger, TapsToggleAManualTrigger) {
    auto t = trigger(TriggerTypeManual);
    t->setRect(platform::Rect{100, 100, 200, 100});
    EXPECT_FALSE(t->setProgressByPoint(platform::Point{280, 180}));  // no timing yet
    t->runOn(monday(9), kReal, std::nullopt);
    // The box: 18 x 18 at 25 points from the right and bottom, 7 points of slack around it.
    EXPECT_EQ(t->timingForcedRect(), (platform::Rect{268, 168, 32, 32}));
    EXPECT_FALSE(t->setProgressByPoint(platform::Point{267, 180}));
    EXPECT_TRUE(t->setProgressByPoint(platform::Point{268, 168}));
    EXPECT_EQ(t->realTiming()->progress(), 1.0f);
    EXPECT_TRUE(t->setProgressByPoint(platform::Point{299, 199}));
    EXPECT_EQ(t->realTiming()->progress(), 0.0f);

    // Other kinds have no box and no timing press.
    t->setAltCount(TriggerTypeDate);
    EXPECT_EQ(t->timingForcedRect(), platform::Rect{});
    EXPECT_FALSE(t->setProgressByPoint(platform::Point{280, 180}));
    EXPECT_FALSE(t->isTimingPress(platform::Point{150, 190}));
    t->setAltCount(TriggerTypeManual);
    EXPECT_TRUE(t->isTimingPress(platform::Point{150, 190}));
}

}  // namespace
