// Stopping and resuming, failing and restoring, removing runs and the plan synchronisation.
#include <gtest/gtest.h>

#include "tests/execution/RunEngineFixture.h"

using namespace runtest;
using coretest::scalar;

namespace {

// Objects here get real and plan runs, mostly by runOn, which are then stopped, failed, restored
// or removed; the outcome is read back from timingState, the timing's own dates and the kiv_timing
// table. The StopFail cases look at one object at a time. The PlanSync cases switch on a diagram's
// plan synchronisation, change the real run, and check what the plan run took over from it.
class StopFail : public RunEngineTest {};

TEST_F(StopFail, StopAndResume) {
    auto a = object("A");
    a->runOn(monday(9), kReal, std::nullopt);
    auto t = a->realTiming();
    a->stopTiming(t);
    EXPECT_EQ(a->timingState(kReal, std::nullopt), kStopped);
    EXPECT_FALSE(a->isRunning(kReal));
    a->resumeTiming(t);
    EXPECT_EQ(a->timingState(kReal, std::nullopt), kRunning);

    // A done run and a folder's run are not stopped.
    a->setProgress(1.0f, kReal, std::nullopt);
    // Progress 1.0 has just completed the run, so this stop must leave it done.
    a->stopTiming(t);
    EXPECT_EQ(a->timingState(kReal, std::nullopt), kDone);
    auto folder = object("F", ObjectTypeFolder);
    // The folder's timing is made and added by hand instead of by runOn, so stopTiming meets a
    // timing that belongs to a folder.
    auto ft = kivTiming::newTimingFor(folder);
    folder->addTiming(ft);
    folder->stopTiming(ft);
    EXPECT_FALSE(ft->isStopped());
}

TEST_F(StopFail, FailingAnObjectThatNeverRan) {
    auto a = object("A");
    // With no run to fail, failedOn makes one of zero length. Its start and end are the 11:00
    // passed in, not the clock's 09:00.
    a->failedOn(monday(11), kReal, std::nullopt);
    auto t = a->realTiming();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(a->timingState(kReal, std::nullopt), kFailed);
    EXPECT_EQ(t->start(), monday(11));
    EXPECT_EQ(t->end(), monday(11));
    // The state is failed while isFailed() is false: that flag is set by markAsFailed, the user's
    // failure, and tells the two kinds apart.
    EXPECT_FALSE(t->isFailed());
}

TEST_F(StopFail, AnEngineFailureTakesNoTime) {
    auto a = object("A");
    a->runOn(monday(9), kReal, std::nullopt);
    advance(3 * kHour);
    a->failedOn(monday(11), kReal, std::nullopt);
    // The end falls back to the 09:00 start; neither the 11:00 passed in nor the clock's 12:00 is
    // used, so the run has no length.
    EXPECT_EQ(a->realTiming()->end(), monday(9));
    EXPECT_EQ(a->timingState(kReal, std::nullopt), kFailed);
    a->failedOn(monday(9), kReal, std::nullopt);  // same date: nothing changes
    EXPECT_EQ(a->realTiming()->end(), monday(9));

    // Restoring halves the progress and reopens the run.
    a->realTiming()->setProgress(0.8f);
    a->restoredOnMode(kReal, std::nullopt);
    EXPECT_EQ(a->timingState(kReal, std::nullopt), kRunning);
    EXPECT_FLOAT_EQ(a->realTiming()->progress(), 0.4f);
    EXPECT_FALSE(a->realTiming()->end());
}

TEST_F(StopFail, UserFailureEndsAtTheBestKnownLengthNeverInTheFuture) {
    struct Case {
        double started, expectedEnd;
    };
    // A run of a two-hour object: started 09:00 with now at 12:00 ends 11:00; started 11:00
    // ends now.
    const Case cases[] = {{monday(9), monday(11)}, {monday(11), monday(12)}};
    for (const auto& c : cases) {
        // The clock is moved before runOn so that neither start, 09:00 or 11:00, lies in the
        // future.
        setNow(monday(12));
        auto a = object("A");
        a->setTimeUnitType(3);
        a->setExpectedTimeDirect(2 * kHour);
        a->runOn(c.started, kReal, std::nullopt);
        // Unlike failedOn this takes no date. The end is the earlier of start plus expected time
        // and now: 11:00 plus two hours would be 13:00, past the clock, so the second case is cut
        // to 12:00.
        a->markAsFailed(kReal, std::nullopt);
        auto t = a->realTiming();
        EXPECT_TRUE(t->isFailed());
        EXPECT_EQ(a->timingState(kReal, std::nullopt), kFailed);
        EXPECT_EQ(local(*t->end()), local(c.expectedEnd));

        // A user failure is not resumed; only marking it restored brings it back.
        a->resumeTiming(t);
        // The state is checked once after both calls, so it shows that neither resumeTiming nor
        // restoredOnMode reopened the run.
        a->restoredOnMode(kReal, std::nullopt);
        EXPECT_EQ(a->timingState(kReal, std::nullopt), kFailed);
        a->markAsRestored(kReal, std::nullopt);
        EXPECT_EQ(a->timingState(kReal, std::nullopt), kRunning);
        EXPECT_FALSE(t->isFailed());
    }
}

TEST_F(StopFail, RemovingRuns) {
    auto a = object("A");
    a->runOn(monday(9), kReal, std::nullopt);
    a->runOn(monday(9), kPlan, std::nullopt);
    diagram->save();
    a->save();
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_timing"), 2);
    a->removeAllTimings(kReal);  // without a list: the real run only
    EXPECT_EQ(a->realTiming(), nullptr);
    EXPECT_NE(a->planTiming(), nullptr);
    // The real run's row is gone without another save, so removing a stored run also deletes it
    // from the database.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_timing"), 1);

    a->runOn(monday(9), kReal, std::nullopt);
    a->runOn(monday(10), kReal, std::string("a"));
    // The two real runs differ by context, one with none and one with "a". Only the run of the
    // named context goes, and the one without becomes or stays the current run.
    a->removeTiming(kReal, std::string("a"));
    EXPECT_EQ(a->realTimings().size(), 1u);
    EXPECT_FALSE(a->realTiming()->context());
    // Passing 100 clears the real and the plan runs together; the next test shows the same on the
    // current runs.
    a->removeAllTimings(100);
    EXPECT_TRUE(a->timingsForMode(100).empty());
    a->save();
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_timing"), 0);

    // A rollback leaves objects that never ran unmarked.
    auto idle = object("Idle");
    diagram->save();
    idle->save();
    // The object has to be clean before the rollback, or the check after it could not tell who set
    // the mark.
    ASSERT_FALSE(idle->isNeedSave());
    diagram->diagrammRollback(kReal);
    EXPECT_FALSE(idle->isNeedSave());
}

// The current runs may be handed over as the object's own members, which the removal resets.
TEST_F(StopFail, RemovingTheCurrentRunsThemselves) {
    auto a = object("A");
    a->runOn(monday(9), kReal, std::nullopt);
    // The timing is passed straight from realTiming(), with no local copy to keep it. The removal
    // must not rely on the argument after it has reset that member.
    a->removeTiming(a->realTiming());
    EXPECT_EQ(a->realTiming(), nullptr);
    EXPECT_TRUE(a->realTimings().empty());

    // An object whose current runs are known without the list of all its runs (as loaded).
    auto b = object("B");
    // The timings are set only as the current ones and never passed to addTiming, so a removal
    // that walks just the list of runs would miss them.
    for (int32_t mode : {kReal, kPlan}) {
        auto t = kivTiming::newTimingFor(b);
        t->setMode(mode);
        t->setStart(monday(9));
        if (mode == kReal) {
            b->setRealTiming(t);
        } else {
            b->setPlanTiming(t);
        }
    }
    b->removeAllTimings(100);
    EXPECT_EQ(b->realTiming(), nullptr);
    EXPECT_EQ(b->planTiming(), nullptr);
}

class PlanSync : public RunEngineTest {
protected:
    void SetUp() override {
        RunEngineTest::SetUp();
        kivObject::setUseAutoplanner(false);
        // The flag belongs to this one diagram; a drill-down has its own, which the last test sets
        // separately. The autoplanner switch above is static and not tied to a diagram.
        diagram->setIsSyncPlan(true);
    }
};

TEST_F(PlanSync, CompletingTheRealRunCompletesThePlanRunAlike) {
    auto a = object("A");
    a->setCalendar(nineToFive());
    a->runOn(monday(10), kPlan, std::nullopt);
    a->runOn(monday(9), kReal, std::nullopt);  // no inputs: the plan start follows
    EXPECT_EQ(a->planTiming()->start(), monday(9));
    setNow(monday(12, 1));
    // The port is set before completion, because completing the real run is what carries it over
    // to the plan run.
    a->realTiming()->setOutPort(2);
    // The completion is dated Monday 14:00 although the clock stands at Tuesday 12:00. From 09:00
    // that is five hours within one working day; counting up to the clock would give 8 + 3 = 11
    // working hours.
    a->setProgress(1.0f, monday(14), kReal, std::nullopt);
    auto plan = a->planTiming();
    EXPECT_EQ(a->timingState(kPlan, std::nullopt), kDone);
    EXPECT_EQ(plan->outPort(), 2);
    EXPECT_DOUBLE_EQ(plan->timingInterval(), a->realTiming()->timingInterval());
    EXPECT_DOUBLE_EQ(plan->timingInterval(), 5 * kHour);
}

TEST_F(PlanSync, StateFollowsTheRealRun) {
    auto a = object("A");
    a->runOn(monday(9), kPlan, std::nullopt);
    a->runOn(monday(9), kReal, std::nullopt);
    // From here on each call names only the real run or its mode, so every change of the plan
    // state below comes from the synchronisation.
    a->stopTiming(a->realTiming());
    EXPECT_EQ(a->timingState(kPlan, std::nullopt), kStopped);
    a->resumeTiming(a->realTiming());
    EXPECT_EQ(a->timingState(kPlan, std::nullopt), kRunning);
    a->failedOn(monday(10), kReal, std::nullopt);
    EXPECT_EQ(a->timingState(kPlan, std::nullopt), kFailed);
    a->restoredOnMode(kReal, std::nullopt);
    EXPECT_EQ(a->timingState(kPlan, std::nullopt), kRunning);
}

TEST_F(PlanSync, AnObjectWithInputsUnderAProcessKeepsItsPlanStart) {
    auto parent = object("Parent");
    auto sub = drillDown(parent);
    auto first = object("First", kProcessType, sub);
    auto second = object("Second", kProcessType, sub);
    link(first, second);
    // First done in both modes, two hours each: Second starts at its ends, 10:00 and 11:00.
    first->runOn(monday(8), kPlan, std::nullopt);
    first->setProgress(1.0f, monday(10), kPlan, std::nullopt);
    first->runOn(monday(9), kReal, std::nullopt);
    first->setProgress(1.0f, monday(11), kReal, std::nullopt);
    // Synchronisation starts only now, after First was completed in both modes. Had it been on
    // earlier, First's plan run could have taken the real dates, and Second's two starts would no
    // longer differ.
    sub->setIsSyncPlan(true);
    // Second was never started by the test: completing First started it through the link, once in
    // each mode, at the completion date given.
    EXPECT_EQ(second->realTiming()->start(), monday(11));
    EXPECT_EQ(second->planTiming()->start(), monday(10));
    // A fixed start date lifts the exception for objects with inputs, so the next sync moves the
    // plan start from 10:00 to the real 11:00.
    second->setIsStartDateFixed(true);
    second->syncTimings(std::nullopt);
    EXPECT_EQ(second->planTiming()->start(), monday(11));
}

}  // namespace
