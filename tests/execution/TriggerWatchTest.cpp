// The trigger watch: one timer re-armed to the earliest waiting fire date, passes driven by the
// settable clock on the main loop, dropping what can no longer fire, reloading at launch, and
// never a timer that comes due again and again.
#include <gtest/gtest.h>

#include <limits>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagrammStore.h"
#include "exchange/DiagramFile.h"
#include "execution/kivTiming.h"
#include "execution/kivTrigger.h"
#include "execution/kivTriggerWatch.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/Timer.h"
#include "tests/execution/RunEngineFixture.h"

using namespace runtest;

namespace {

constexpr double kRest = 1000000;  // the timer's interval

class TriggerWatch : public RunEngineTest {
protected:
    kivTriggerWatch& watch() { return kivTriggerWatch::sharedWatch(); }
    platform::RunLoop& loop() { return platform::RunLoop::main(); }

    std::shared_ptr<kivTrigger> trigger(int64_t type) {
        auto t = std::dynamic_pointer_cast<kivTrigger>(object("T", ObjectTypeTrigger));
        t->setAltCount(static_cast<uint64_t>(type));
        return t;
    }

    bool listed(const std::shared_ptr<kivTrigger>& t) {
        const auto& list = watch().triggers();
        return std::find(list.begin(), list.end(), t) != list.end();
    }

    // Turns of the loop until nothing is due, at most `limit`; the count of items handled.
    int turnsUntilQuiet(int limit = 50) {
        int turns = 0;
        while (turns < limit && loop().runOnce()) ++turns;
        return turns;
    }
};

TEST_F(TriggerWatch, NoFireDateNoTimer) {
    auto manual = trigger(TriggerTypeManual);
    manual->runOn(monday(9), kReal, std::nullopt);
    EXPECT_TRUE(listed(manual));  // a real check registers it
    EXPECT_EQ(watch().triggerTimer(), nullptr);
    // A pass drops the manual trigger without ever making a timer.
    watch().setTimerDate();
    EXPECT_EQ(watch().triggerTimer(), nullptr);
}

TEST_F(TriggerWatch, DateTriggerFiresOnTheLoopAtItsDate) {
    auto t = trigger(TriggerTypeDate);
    t->setObjectDate(monday(11));
    auto next = object("Next");
    link(t, next);
    t->runOn(monday(9), kReal, std::nullopt);
    ASSERT_TRUE(listed(t));
    ASSERT_NE(watch().triggerTimer(), nullptr);
    EXPECT_EQ(watch().triggerTimer()->fireDate(), monday(11));

    loop().advance(kHour);  // 10:00: nothing yet
    EXPECT_EQ(t->realTiming()->progress(), 0.0f);
    loop().advance(kHour);  // 11:00
    EXPECT_EQ(t->realTiming()->progress(), 1.0f);
    EXPECT_EQ(t->realTiming()->end(), monday(11));
    ASSERT_NE(next->realTiming(), nullptr);
    EXPECT_EQ(next->realTiming()->start(), monday(11));
    // Done, so dropped; the timer rests for its long interval and nothing else is due.
    EXPECT_FALSE(listed(t));
    EXPECT_EQ(watch().triggerTimer()->fireDate(), monday(11) + kRest);
    EXPECT_EQ(turnsUntilQuiet(), 0);
}

TEST_F(TriggerWatch, EarliestOfSeveralAndDropsWhatCannotFire) {
    auto late = trigger(TriggerTypeDate);
    late->setObjectDate(monday(15));
    late->runOn(monday(9), kReal, std::nullopt);
    auto early = trigger(TriggerTypeDelay);
    early->setObjectPeriodType(2);  // minutes
    early->setObjectPeriodLenght(30);
    early->runOn(monday(9), kReal, std::nullopt);
    EXPECT_EQ(watch().triggerTimer()->fireDate(), monday(9.5));
    auto manual = trigger(TriggerTypeManual);
    manual->runOn(monday(9), kReal, std::nullopt);
    ASSERT_TRUE(listed(manual));

    loop().advance(kHour);
    EXPECT_EQ(early->realTiming()->progress(), 1.0f);
    EXPECT_FALSE(listed(early));
    EXPECT_FALSE(listed(manual));  // manual triggers are dropped by a pass
    EXPECT_TRUE(listed(late));
    EXPECT_EQ(watch().triggerTimer()->fireDate(), monday(15));

    // A date moved before the start: reset, and dropped at the next pass.
    late->setObjectDate(monday(8));
    watch().setTimerDate();
    EXPECT_EQ(watch().triggerTimer()->fireDate(), monday(8));
    EXPECT_EQ(turnsUntilQuiet(), 1);
    EXPECT_FALSE(listed(late));
    EXPECT_EQ(late->realTiming()->progress(), 0.0f);
}

TEST_F(TriggerWatch, AFiredTimingNeverBringsTheTimerBack) {
    // A delay trigger with an earlier pass that fired long ago and a current one that waits:
    // the past date must not keep the timer coming due.
    auto t = trigger(TriggerTypeDelay);
    t->setObjectPeriodType(3);
    t->setObjectPeriodLenght(2);
    auto old = kivTiming::newTimingFor(t);
    old->setContext(std::string("a"));
    old->setStart(monday(5));
    old->setEnd(monday(7));
    old->setProgress(1.0f);
    t->addTiming(old);
    t->runOn(monday(9), kReal, std::nullopt);
    ASSERT_TRUE(listed(t));
    EXPECT_EQ(watch().triggerTimer()->fireDate(), monday(11));
    EXPECT_EQ(turnsUntilQuiet(), 0);

    loop().advance(2 * kHour);
    EXPECT_EQ(t->realTiming()->progress(), 1.0f);
    EXPECT_EQ(t->realTiming()->end(), monday(11));
    EXPECT_EQ(old->end(), monday(7));
    EXPECT_EQ(turnsUntilQuiet(), 0);
    EXPECT_GT(watch().triggerTimer()->fireDate(), now());
}

TEST_F(TriggerWatch, ADueDateThatDoesNotFireDisarmsTheTrigger) {
    // A date that is no number (a row stored before dates were kept in range) is due at every
    // pass and never fires: the pass disarms its trigger and says so, rather than bringing the
    // timer back at once, without end.
    auto broken = trigger(TriggerTypeDate);
    broken->setObjectDate(std::numeric_limits<double>::quiet_NaN());
    broken->runOn(monday(9), kReal, std::nullopt);
    watch().addTrigger(broken);  // as loading its diagram registers it
    auto fine = trigger(TriggerTypeDate);
    fine->setObjectDate(monday(10));
    fine->runOn(monday(9), kReal, std::nullopt);
    ASSERT_TRUE(listed(broken));
    EXPECT_EQ(watch().triggerTimer()->fireDate(), monday(10));
    delegate->clearReportedErrors();

    loop().advance(kHour);
    EXPECT_EQ(fine->realTiming()->progress(), 1.0f);
    EXPECT_LT(turnsUntilQuiet(), 3);
    EXPECT_FALSE(listed(broken));
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_NE(delegate->reportedErrors()[0].find("cannot fire"), std::string::npos) << delegate->reportedErrors()[0];
    EXPECT_GT(watch().triggerTimer()->fireDate(), now());
}

TEST_F(TriggerWatch, ADecodedEndlessDelayIsReadWithinRange) {
    // A delay of 1e30 working days in a document: counting it out day by day would never end,
    // and it would run as the decoded trigger joins the watch.
    auto t = trigger(TriggerTypeDelay);
    t->setCalendar(nineToFive());
    t->setObjectPeriodType(TimeUnitDay);
    t->setObjectPeriodLenght(1);
    t->runOn(monday(9), kReal, std::nullopt);
    watch().removeTrigger(t);
    t->setObjectPeriodLenght(1e30f);
    const std::vector<uint8_t> bytes = DiagramFile::makePVNData(*diagram);
    auto store = DiagramFile::loadDiagramFromPVNData(bytes);
    ASSERT_TRUE(store->storedDiagramm()) << store->readError();
    auto decoded = std::dynamic_pointer_cast<kivTrigger>(store->storedDiagramm()->objectByGUID(*t->kivGUID()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->objectPeriodLenght(), 999.0f);
    decoded->checkTriggerFromTimer(true, decoded->realTiming());
    EXPECT_TRUE(listed(decoded));
    EXPECT_EQ(turnsUntilQuiet(), 0);
    EXPECT_GT(*decoded->fireDate(kReal, std::nullopt), monday(9, 365));
}

TEST_F(TriggerWatch, ComingBackActiveFiresWhatPassed) {
    auto t = trigger(TriggerTypeDate);
    t->setObjectDate(monday(10));
    t->runOn(monday(9), kReal, std::nullopt);
    // The clock jumps (the application was in the background); the next turn fires it.
    setNow(monday(18));
    watch().setTimerDate();
    EXPECT_EQ(turnsUntilQuiet(), 1);
    EXPECT_EQ(t->realTiming()->progress(), 1.0f);
    EXPECT_EQ(t->realTiming()->end(), monday(10));
}

TEST_F(TriggerWatch, LaunchReloadsDiagramsWithWaitingTriggers) {
    auto t = trigger(TriggerTypeDate);
    t->setObjectDate(monday(10));
    t->runOn(monday(9), kReal, std::nullopt);
    diagram->save();
    const uint64_t id = t->kivID();
    ASSERT_NE(id, 0u);
    // A fresh start: no diagram loaded, nothing registered, and the date has passed.
    watch().removeTrigger(t);
    t.reset();
    diagram.reset();
    kivDiagramm::diagrammCache().clear();
    ASSERT_TRUE(watch().triggers().empty());
    setNow(monday(12));
    watch().initFromBase();
    auto reloaded = std::dynamic_pointer_cast<kivTrigger>(kivObject::objectByID(id));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(listed(reloaded));
    turnsUntilQuiet();
    EXPECT_EQ(reloaded->realTiming()->progress(), 1.0f);
    EXPECT_EQ(reloaded->realTiming()->end(), monday(10));
}

TEST_F(TriggerWatch, LaunchQueryFailureIsReported) {
    coretest::exec(db(), "DROP TABLE kiv_timing");
    delegate->clearReportedErrors();
    watch().initFromBase();
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_EQ(delegate->reportedErrors()[0],
              "Failed to prepare statement with message'no such table: kiv_timing', 'SELECT distinct diagramm_id FROM "
              "kiv_object,kiv_timing WHERE kiv_type=400 and alt_count!=1 and alt_count!=4 and timing=timing_id and "
              "progress<1 and timing_flags&1==0'.");
}

}  // namespace
