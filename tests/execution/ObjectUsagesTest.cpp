// Material usages recomputed from an object's runs: planned amounts from the plan runs, real
// amounts from the real runs, rates through the object's calendar, and the plan kept in step.
#include <gtest/gtest.h>

#include "core/kivMaterialUsage.h"
#include "tests/execution/RunEngineFixture.h"

using namespace runtest;

namespace {

class ObjectUsages : public RunEngineTest {
protected:
    void SetUp() override {
        RunEngineTest::SetUp();
        task = object("Task");
    }

    std::shared_ptr<kivObject> task;

    std::shared_ptr<kivMaterialUsage> usage(double amount, int32_t unit = 0, std::shared_ptr<kivObject> on = nullptr) {
        auto u = kivMaterialUsage::create();
        u->setIntParm1(unit);
        u->setFloatParm(amount);
        (on ? on : task)->addMaterialUsage(u);
        return u;
    }

    // A run between two dates (no end: still running), in a context of its own.
    std::shared_ptr<kivTiming> run(int32_t mode, double start, std::optional<double> end = std::nullopt,
                                   std::shared_ptr<kivObject> on = nullptr) {
        auto o = on ? on : task;
        auto t = kivTiming::newTimingFor(o);
        t->setMode(mode);
        t->setContext("c" + std::to_string(runs_++));
        t->setStartDirect(start);
        if (end) t->setEndDirect(*end);
        o->addTiming(t);
        return t;
    }

private:
    int runs_ = 0;
};

TEST_F(ObjectUsages, RatePlansOverTheExpectedTimeWithoutFinishedRuns) {
    task->setCalendar(nineToFive());
    auto u = usage(3, 4);  // 3 a working day
    task->setExpectedTimeDirect(8 * kHour);
    run(kPlan, monday(9));
    task->validateUsagesInMode(kPlan);
    EXPECT_DOUBLE_EQ(u->amountPlan(), 3);  // eight working hours are one working day
    EXPECT_TRUE(task->isMaterialsChanghed());
}

TEST_F(ObjectUsages, RatePlansTheSumAndRealisesTheLastFinishedRun) {
    task->setCalendar(nineToFive());
    auto u = usage(2, 3);  // 2 an hour
    run(kPlan, monday(9), monday(11));
    run(kPlan, monday(12), monday(15));
    task->validateUsagesInMode(kPlan);
    EXPECT_DOUBLE_EQ(u->amountPlan(), 10);
    // Only the last finished real run counts (the first is two working hours).
    run(kReal, monday(16), monday(10, 1));
    run(kReal, monday(12, 1), monday(15, 1));
    task->validateUsagesInMode(kReal);
    EXPECT_DOUBLE_EQ(u->amountReal(), 6);
}

TEST_F(ObjectUsages, RateWithoutFinishedRealRuns) {
    auto u = usage(2, 3);
    run(kPlan, monday(9), monday(11));
    run(kPlan, monday(12), monday(14));
    task->validateUsagesInMode(kPlan);
    ASSERT_DOUBLE_EQ(u->amountPlan(), 8);
    run(kReal, monday(9));
    task->validateUsagesInMode(kReal);
    EXPECT_DOUBLE_EQ(u->amountReal(), 4);  // the plan per run, times one real run
    u->setFloatParm1(5);
    task->validateUsagesInMode(kReal);
    EXPECT_DOUBLE_EQ(u->amountReal(), 5);  // a real amount already there stays
}

TEST_F(ObjectUsages, FixedUsagePlansItsAmountOverTheRuns) {
    auto u = usage(4);
    for (int i = 0; i < 3; ++i) run(kPlan, monday(9 + i));
    task->validateUsagesInMode(kPlan);
    EXPECT_DOUBLE_EQ(u->amountPlan(), 4);
    EXPECT_EQ(u->countPlan(), 3);
    EXPECT_TRUE(u->isNeedSave());
}

TEST_F(ObjectUsages, FixedUsageRealisesOnePlannedRun) {
    auto u = usage(4);
    u->setIterationRatio(50);
    run(kPlan, monday(9));
    u->setFloatParm2(12);
    u->setIntParm4(3);  // first run 6, each further run 3
    run(kReal, monday(9));
    task->validateUsagesInMode(kReal);
    EXPECT_DOUBLE_EQ(u->amountReal(), 6);
    EXPECT_EQ(u->countReal(), 1);

    // Without a plan run the amount itself.
    auto other = object("Other");
    auto v = kivMaterialUsage::create();
    v->setFloatParm(4);
    other->addMaterialUsage(v);
    auto t = kivTiming::newTimingFor(other);
    other->addTiming(t);
    other->validateUsagesInMode(kReal);
    EXPECT_DOUBLE_EQ(v->amountReal(), 4);
}

TEST_F(ObjectUsages, NoRunsNoAmountAndRollBack) {
    auto u = usage(4);
    u->setFloatParm1(5);
    u->setFloatParm2(5);
    task->validateUsagesInMode(kReal);
    task->validateUsagesInMode(kPlan);
    EXPECT_DOUBLE_EQ(u->amountReal(), 0);
    EXPECT_DOUBLE_EQ(u->amountPlan(), 0);
    u->setFloatParm1(5);
    u->setFloatParm2(5);
    task->usagesRollbackInMode(kReal);
    EXPECT_DOUBLE_EQ(u->amountReal(), 0);
    EXPECT_DOUBLE_EQ(u->amountPlan(), 5);
    task->usagesRollbackInMode(kPlan);
    EXPECT_DOUBLE_EQ(u->amountPlan(), 0);
}

TEST_F(ObjectUsages, PlanFollowsRealInASyncedDiagram) {
    // Set before the runs exist, so switching it changes no timing.
    auto apart = kivDiagramm::diagrammWithName(std::string("Apart"), platform::Rect{0, 0, 1000, 800});
    apart->setIsSyncPlan(false);
    diagram->setIsSyncPlan(true);
    for (bool isSynced : {false, true}) {
        auto o = object(isSynced ? "S" : "N", kProcessType, isSynced ? diagram : apart);
        auto u = usage(4, 0, o);
        run(kPlan, monday(9), monday(10), o);
        run(kReal, monday(9), monday(11), o);
        u->setIntParm3(1);
        u->setIntParm4(1);
        u->setAmountReal(6);
        EXPECT_DOUBLE_EQ(u->amountPlan(), isSynced ? 6 : 0);
        u->setIntParm4(2);  // unequal counts
        u->setAmountReal(8);
        EXPECT_DOUBLE_EQ(u->amountPlan(), isSynced ? 6 : 0);
    }
}

TEST_F(ObjectUsages, RunsRecomputeTheUsages) {
    auto u = usage(4);
    task->runOn(monday(9), kReal, std::nullopt);
    task->setProgress(1.0f, monday(10), kReal, std::nullopt);
    EXPECT_DOUBLE_EQ(u->amountReal(), 4);
    EXPECT_EQ(u->countReal(), 1);
    task->removeTiming(kReal, std::nullopt);
    EXPECT_DOUBLE_EQ(u->amountReal(), 0);
}

}  // namespace
