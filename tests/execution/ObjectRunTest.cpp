// Running one object: start with its late start and fixed start, state and progress, the
// completion date rule, start and end dates, the best interval and a late start change.
#include <gtest/gtest.h>

#include "tests/execution/RunEngineFixture.h"

using namespace runtest;

namespace {

class ObjectRun : public RunEngineTest {};

TEST_F(ObjectRun, StartingARun) {
    auto a = object("A");
    a->runOn(std::nullopt, kReal, std::nullopt);
    auto t = a->realTiming();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->start(), now());
    EXPECT_EQ(a->timingState(kReal, std::nullopt), kRunning);
    EXPECT_TRUE(a->isRunning(kReal));
    EXPECT_FALSE(a->isRunning(kPlan));
    EXPECT_TRUE(a->isNeedSave());

    // Running again on a port re-starts the same record at the date.
    a->runWithPort(2, monday(11), kReal, std::nullopt);
    EXPECT_EQ(a->realTiming(), t);
    EXPECT_EQ(t->port(), 2);
    EXPECT_EQ(t->start(), monday(11));

    // A stopped run is refused.
    t->setIsStopped(true);
    a->runOn(monday(12), kReal, std::nullopt);
    EXPECT_EQ(t->start(), monday(11));
}

TEST_F(ObjectRun, LateStartAndFixedStart) {
    auto late = object("Late");
    late->setCalendar(nineToFive());
    late->setLateStartTimeDirect(kHour);
    late->runOn(monday(16.5), kReal, std::nullopt);
    EXPECT_EQ(local(*late->realTiming()->start()), local(monday(9.5, 1)));

    auto fixed = object("Fixed");
    fixed->runOn(monday(10), kReal, std::nullopt);
    fixed->setIsStartDateFixed(true);
    fixed->runOn(monday(9), kReal, std::nullopt);
    EXPECT_EQ(fixed->realTiming()->start(), monday(10));
    fixed->runOn(std::nullopt, kReal, std::nullopt);
    EXPECT_EQ(fixed->realTiming()->start(), monday(10));
    fixed->runOn(monday(11), kReal, std::nullopt);
    EXPECT_EQ(fixed->realTiming()->start(), monday(11));
}

TEST_F(ObjectRun, RunsInEveryContextTheDiagramListsForIt) {
    auto a = object("A");
    auto b = object("B");
    link(a, b);
    a->addTiming([&] { auto t = kivTiming::newTimingFor(a); t->setContext("a"); return t; }());
    a->addTiming(kivTiming::newTimingFor(a));
    b->runOn(monday(10), kReal);  // port 0, every context of its input
    EXPECT_EQ(b->contextsFor(kReal), (std::vector<std::string>{"", "a"}));
    EXPECT_EQ(b->timingFor(std::string("a"), kReal)->start(), monday(10));
}

TEST_F(ObjectRun, CompletionDateRule) {
    // A finished earlier run of two hours: started yesterday 09:00 ends yesterday 11:00; a run
    // started ten minutes ago ends now, never in the future.
    setNow(monday(12, 1));
    auto a = object("A");
    auto earlier = kivTiming::newTimingFor(a);
    earlier->setContext("x");
    earlier->setStart(monday(7));
    earlier->setEnd(monday(9));
    earlier->setProgress(1.0f);
    a->addTiming(earlier);
    a->runOn(monday(9), kReal, std::nullopt);
    a->setProgress(1.0f, kReal, std::nullopt);
    EXPECT_EQ(a->realTiming()->end(), monday(11));
    EXPECT_EQ(a->timingState(kReal, std::nullopt), kDone);

    auto b = object("B");
    b->addTiming(earlier->copy());
    b->runOn(now() - 600, kReal, std::nullopt);
    b->setProgress(1.0f, kReal, std::nullopt);
    EXPECT_EQ(b->timingFor(std::nullopt, kReal)->end(), now());

    // No finished run, no estimate, no parent timing: it ends now.
    auto c = object("C");
    c->runOn(monday(8, 1), kReal, std::nullopt);
    c->setProgress(1.0f, kReal, std::nullopt);
    EXPECT_EQ(c->realTiming()->end(), now());

    // In a drill-down with no other measure the parent's end is taken.
    auto parent = object("Parent");
    auto sub = drillDown(parent);
    auto child = object("Child", kProcessType, sub);
    parent->runOn(monday(8, 1), kReal, std::nullopt);
    parent->realTiming()->setEnd(monday(10, 1));
    child->runOn(monday(9, 1), kReal, std::nullopt);
    child->setProgress(1.0f, kReal, std::nullopt);
    EXPECT_EQ(child->realTiming()->end(), monday(10, 1));
}

TEST_F(ObjectRun, ProgressBelowOneReopensADoneRun) {
    auto a = object("A");
    a->runOn(monday(9), kReal, std::nullopt);
    advance(kHour);
    a->setProgress(1.0f, kReal, std::nullopt);
    ASSERT_TRUE(a->realTiming()->end());
    EXPECT_FALSE(a->isRunning(kReal));
    a->setProgress(0.5f, kReal, std::nullopt);
    EXPECT_FALSE(a->realTiming()->end());
    EXPECT_EQ(a->timingState(kReal, std::nullopt), kRunning);
    EXPECT_EQ(a->realTiming()->progress(), 0.5f);

    // The given end date goes through the calendar.
    auto b = object("B");
    b->setCalendar(nineToFive());
    b->runOn(monday(9), kPlan, std::nullopt);
    b->setProgress(1.0f, monday(20), kPlan, std::nullopt);
    EXPECT_EQ(local(*b->planTiming()->end()), local(monday(17)));
}

TEST_F(ObjectRun, BestInterval) {
    auto a = object("A");
    EXPECT_EQ(a->bestTimingInterval(), -1.0);
    a->setTimeUnitType(3);
    a->setExpectedTimeDirect(5 * kHour);
    EXPECT_EQ(a->bestTimingInterval(), 5 * kHour);

    // A finished plan run counts until a finished real run exists; the expected time is
    // preferred over a plan run only when asked.
    a->runOn(monday(9), kPlan, std::nullopt);
    a->planTiming()->setEnd(monday(12));
    EXPECT_EQ(a->bestTimingInterval(), 3 * kHour);
    EXPECT_EQ(a->bestTimingIntervalExp(true), 5 * kHour);
    a->runOn(monday(9), kReal, std::nullopt);
    a->realTiming()->setEnd(monday(10));
    EXPECT_EQ(a->bestTimingIntervalExp(true), kHour);

    // A stopped run is passed over in the list.
    auto stopped = kivTiming::newTimingFor(a);
    stopped->setContext("z");
    stopped->setStart(monday(20));
    stopped->setEnd(monday(23));
    stopped->setIsStopped(true);
    a->addTiming(stopped);
    a->setRealTiming(a->timingFor(std::nullopt, kReal));
    a->realTiming()->setEnd(std::nullopt);
    EXPECT_EQ(a->bestTimingInterval(), 3 * kHour);
}

TEST_F(ObjectRun, StartAndEndDates) {
    auto a = object("A");
    a->setCalendar(nineToFive());
    a->runOn(monday(9), kReal, std::nullopt);
    a->realTiming()->setEnd(monday(11));
    a->setStartDate(monday(18), kReal, std::nullopt);  // after hours: next morning, length kept
    EXPECT_EQ(local(*a->realTiming()->start()), local(monday(9, 1)));
    EXPECT_EQ(local(*a->realTiming()->end()), local(monday(11, 1)));

    a->setEndDate(monday(8, 1), kReal, std::nullopt);  // not before the start
    EXPECT_EQ(a->realTiming()->end(), a->realTiming()->start());
    a->setEndDate(std::nullopt, kReal, std::nullopt);  // nothing without a date
    EXPECT_TRUE(a->realTiming()->end());

    // A stopped run that is not a user failure has no length.
    auto b = object("B");
    b->runOn(monday(9), kReal, std::nullopt);
    b->realTiming()->setIsStopped(true);
    b->setEndDate(monday(15), kReal, std::nullopt);
    EXPECT_EQ(b->realTiming()->end(), monday(9));
    b->realTiming()->setIsFailed(true);
    b->setEndDate(monday(15), kReal, std::nullopt);
    EXPECT_EQ(b->realTiming()->end(), monday(15));
}

TEST_F(ObjectRun, TimeBufferStartMovesAloneAndKeepsItsExpectedLength) {
    // A buffer runs only behind something it protects.
    auto buffer = object("Buffer", kTimeBufferType);
    link(object("Before"), buffer);
    buffer->setTimeUnitType(3);
    buffer->setExpectedTimeDirect(2 * kHour);
    buffer->runOn(monday(9), kPlan, std::nullopt);
    buffer->planTiming()->setEnd(monday(15));
    buffer->setStartDate(monday(10), kPlan, std::nullopt);
    EXPECT_EQ(buffer->planTiming()->start(), monday(10));
    EXPECT_EQ(buffer->planTiming()->end(), monday(12));
}

TEST_F(ObjectRun, LateStartChangeMovesTheRunsOfAFreeObject) {
    // The diagram keeps its plan in step: the plan run moves once, with the real one.
    ASSERT_TRUE(diagram->isSyncPlan());
    auto a = object("A");
    auto b = object("B");
    link(a, b);
    a->runOn(monday(9), kReal, std::nullopt);
    a->runOn(monday(9), kPlan, std::nullopt);
    b->runOn(monday(10), kReal, std::nullopt);
    a->setLateStartTime(2 * kHour);
    EXPECT_EQ(a->lateStartTime(), 2 * kHour);
    EXPECT_EQ(a->realTiming()->start(), monday(11));
    EXPECT_EQ(local(*a->planTiming()->start()), local(monday(11)));
    // B has an input: its dates are not moved; examined again, its run goes, as A still runs.
    b->setLateStartTime(kHour);
    EXPECT_EQ(b->realTiming(), nullptr);
    a->setLateStartTime(kHour);
    EXPECT_EQ(a->realTiming()->start(), monday(10));
}

}  // namespace
