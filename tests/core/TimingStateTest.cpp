// Timing state: states of run records, the current timing, the timing strip and an object that
// has no timings (idle).
#include <gtest/gtest.h>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivProxy.h"
#include "execution/kivTiming.h"
#include "platform/foundation/time/Clock.h"

namespace {

// Builds run records and checks how an object derives its timing state, strip, hit areas and
// automatic planning from them. An object holds a real and a plan record, picked by mode 0 or 1,
// and a call without a mode uses a setting shared by all objects. State 0 means no record, 1
// running, 2 complete, 3 stopped and 4 stopped with an end date. Later tests build small trees of
// diagrams, because start dates and automatic completion depend on the parent, the links and the
// kind of diagram around an object.
std::shared_ptr<kivTiming> run(float progress, bool stopped = false, OptDate end = std::nullopt, int64_t outPort = 0) {
    auto t = std::make_shared<kivTiming>();
    t->setProgress(progress);
    t->setIsStopped(stopped);
    t->setEnd(end);
    t->setOutPort(outPort);
    return t;
}

TEST(TimingState, StatesOfARunRecord) {
    struct Case {
        std::shared_ptr<kivTiming> t;
        int32_t state;
    };
    // Stopping is judged before progress: a stopped run at 1.0 gives 3, not 2, and an end date
    // turns 3 into 4. For runs still going, progress of 1.0 or more gives 2, so 1.5 counts as
    // complete and 0.99 does not.
    const Case cases[] = {
        {nullptr, 0},
        {run(0.5f, true, 100.0), 4},
        {run(0.5f, true), 3},
        {run(1.0f, true), 3},
        {run(0.99f), 1},
        {run(1.0f), 2},
        {run(1.5f), 2},
    };
    for (const auto& c : cases) EXPECT_EQ(kivObject::timingState(c.t), c.state);
}

// A completed run leaves through one port. With outPort 2 the run is complete for port 2 but still
// 1 for port 3, while 1000 stands for the object as a whole and ignores the port.
TEST(TimingState, PortStateCountsACompletedRunOnlyOnItsPort) {
    auto t = run(1.0f, false, 50.0, 2);
    EXPECT_EQ(kivObject::timingState(t, 2), 2);
    EXPECT_EQ(kivObject::timingState(t, 3), 1);
    EXPECT_EQ(kivObject::timingState(t, 1000), 2);
    EXPECT_EQ(kivObject::timingState(run(0.3f), 2), 1);
    EXPECT_EQ(kivObject::timingState(nullptr, 1000), 0);
    // Stopping outranks the port as well: this run has outPort 0, yet port 2 reports 4.
    EXPECT_EQ(kivObject::timingState(run(0.3f, true, 5.0), 2), 4);
}

TEST(TimingState, CurrentTimingIgnoresStoppedRunsAndUnknownModes) {
    auto o = kivObject::createWithName(std::string("A"), {12, 22, 150, 120});
    auto real = run(0.5f);
    auto plan = run(0.2f);
    o->setRealTiming(real);
    o->setPlanTiming(plan);
    EXPECT_EQ(o->timing(0), real);
    EXPECT_EQ(o->timing(1), plan);
    EXPECT_EQ(o->timing(2), nullptr);
    // The mode is static, so it applies to every object; timing() without an argument now gives
    // the plan record.
    kivObject::setTimingMode(1);
    EXPECT_EQ(o->timing(), plan);
    // The object shares the record with the test, so stopping it here is seen at once, without
    // setting the timing again.
    real->setIsStopped(true);
    EXPECT_EQ(o->timing(0), nullptr);
}

TEST(TimingState, AnObjectWithoutTimingsIsIdle) {
    auto o = kivObject::createWithName(std::string("A"), {12, 22, 150, 120});
    for (int32_t mode : {0, 1}) EXPECT_EQ(o->timingState(mode), 0);
    EXPECT_EQ(o->timingState(), 0);
    EXPECT_EQ(o->timingStateForPort(1000), 0);
    EXPECT_EQ(o->timing(), nullptr);
    // The point lies inside the object, 12 above its lower edge at 142, so it is the absent timing
    // that refuses the press and not the position.
    EXPECT_FALSE(o->isTimingPress({50, 130}));
    EXPECT_FALSE(o->setProgressByPoint({50, 130}));
    EXPECT_EQ(o->cyclesRectFor(o->rect()), platform::Rect{});
    EXPECT_FALSE(o->isHaveCycles());
    o->setProgress(1.0f);  // the engine records nothing: still idle
    EXPECT_EQ(o->timingState(), 0);
}

TEST(TimingState, TimingStripAndItsHitTest) {
    auto o = kivObject::createWithName(std::string("A"), {100, 100, 150, 120});
    o->setGH(10);
    // Content (106, 104.2, 128, 98): the strip is its bottom 24 points.
    const platform::Rect strip = o->timingRect();
    EXPECT_DOUBLE_EQ(strip.x, 106);
    // That is 178.2, so the strip runs down to 202.2. The press at 190 falls within it; the one at
    // 215 lies below it but above the object's edge at 220.
    EXPECT_DOUBLE_EQ(strip.y, 104.2 + 98 - 24);
    EXPECT_DOUBLE_EQ(strip.width, 128);
    EXPECT_DOUBLE_EQ(strip.height, 24);

    auto t = run(0.5f);
    o->setRealTiming(t);
    EXPECT_TRUE(o->isTimingPress({120, 190}));   // in the strip
    EXPECT_TRUE(o->isTimingPress({120, 215}));   // below the strip, down to the bottom edge
    EXPECT_FALSE(o->isTimingPress({120, 150}));  // above the strip, no cycles
    // Cycles add a band 12 high right above the strip, here from 166.2 to 178.2, and the area that
    // takes a press grows by it: strip.y - 6 is 172.2.
    o->setIsHaveRealCycles(true);
    const platform::Rect cycles = o->cyclesRectFor(o->rect());
    EXPECT_DOUBLE_EQ(cycles.y, strip.y - 12);
    EXPECT_DOUBLE_EQ(cycles.height, 12);
    EXPECT_TRUE(o->isTimingPress({120, strip.y - 6}));
    // The flag was set for real runs only, so the plan mode still reports no cycles.
    EXPECT_FALSE(o->isHaveCycles(1));
    t->setIsStopped(true);  // a stopped run counts as no timing
    EXPECT_FALSE(o->isTimingPress({120, 190}));
}

TEST(TimingState, SkipClasses) {
    struct Case {
        int32_t type;
        bool skip;
    };
    // Type 401 is skipped here because a fresh proxy has no master; the checks after the loop show
    // that a master changes the answer.
    for (const Case& c : {Case{0, false}, Case{100, false}, Case{202, false}, Case{301, false}, Case{303, true},
                          Case{501, true}, Case{502, true}, Case{401, true}}) {
        auto o = kivObject::kivObjectByType(c.type);
        ASSERT_NE(o, nullptr) << c.type;
        EXPECT_EQ(o->isSkipClass(), c.skip) << c.type;
    }
    auto proxy = std::dynamic_pointer_cast<kivProxy>(kivObject::kivObjectByType(401));
    ASSERT_NE(proxy, nullptr);
    auto master = kivObject::kivObjectByType(100);
    proxy->setMaster(master);  // has a master
    EXPECT_FALSE(proxy->isSkipClass());
    auto lost = kivObject::kivObjectByType(401);
    lost->setAltCount(7);  // a master id that names nothing is dropped on first use
    // The order of these two checks matters: asking for the skip class looks the master up and
    // clears the dead identifier, which the next line then reads as 0.
    EXPECT_TRUE(lost->isSkipClass());
    EXPECT_EQ(lost->altCount(), 0u);
}

TEST(TimingState, CompleteBonusRecordsOnlyAChange) {
    // A fixed clock lets the recorded timestamp be compared exactly.
    platform::Clock::set(1000);
    auto o = kivObject::createWithName(std::string("A"), {0, 0, 10, 10});
    o->setIsNeedSave(false);
    // Zero is already the value of a new object, so setting it must leave neither a save flag nor
    // a timestamp.
    o->setCompleteBonus(0);
    EXPECT_FALSE(o->isNeedSave());
    EXPECT_EQ(o->parmTimestamp(), std::nullopt);
    o->setCompleteBonus(40);
    EXPECT_EQ(o->completeBonus(), 40);
    EXPECT_TRUE(o->isNeedSave());
    EXPECT_EQ(o->parmTimestamp(), 1000.0);
}

}  // namespace

#include "core/kivLink.h"
#include "tests/core/ModelTestTree.h"

namespace {

TEST(TimingState, StartDateMayChangeOnlyWhereNoParentSetsIt) {
    auto root = modeltest::diagram("Root");
    root->setKivID(1);
    auto folder = modeltest::add(root, 501, "F");
    auto process = modeltest::add(root, 100, "P");
    auto inFolder = modeltest::nest(folder);
    auto inProcess = modeltest::nest(process);

    auto first = modeltest::add(inFolder, 100, "first");
    auto second = modeltest::add(inFolder, 100, "second");
    // The link gives "second" an input, which takes away its free choice of start date; "first"
    // has none and keeps it.
    modeltest::connect(inFolder, first, second);
    auto nested = modeltest::add(inProcess, 100, "nested");

    EXPECT_TRUE(first->canChangeStartDate());
    EXPECT_FALSE(second->canChangeStartDate());  // one input, in a folder's diagram
    EXPECT_TRUE(process->canChangeStartDate());  // root diagram
    EXPECT_FALSE(nested->canChangeStartDate());  // an ordinary drill-down: its parent sets it
    EXPECT_TRUE(kivObject::create()->canChangeStartDate());
    // A fixed start date overrides both refusals, the input link and the parent above an ordinary
    // drill-down.
    second->setIsStartDateFixed(true);
    nested->setIsStartDateFixed(true);
    EXPECT_TRUE(second->canChangeStartDate());
    EXPECT_TRUE(nested->canChangeStartDate());
}

TEST(TimingState, AutoplannerCompletes) {
    auto root = modeltest::diagram("Root");
    auto parent = modeltest::add(root, 100, "Parent");
    auto inner = modeltest::nest(parent);
    auto task = modeltest::add(inner, 100, "Task");
    auto next = modeltest::add(inner, 100, "Next");
    auto link = modeltest::connect(inner, task, next);
    task->setExpectedTimeDirect(3600);
    task->setCompleteBonusDirect(50);

    // The parent has no estimate, so a task with a share of the parent's completion waits.
    EXPECT_FALSE(task->isAutoPlanComplete());
    // With a zero share the parent's missing estimate no longer matters, so this isolates the
    // share as the reason for the refusal above.
    task->setCompleteBonusDirect(0);  // a zero share completes whatever the parent may do
    EXPECT_TRUE(task->isAutoPlanComplete());
    EXPECT_TRUE(task->isAutoPlanComplete(OptString("a/")));
    // A forced link leaving the task blocks automatic completion until it is cleared again.
    link->setForsedLink(true);
    EXPECT_FALSE(task->isAutoPlanComplete());
    link->setForsedLink(false);
    // The mode is set on the object that follows, yet it decides for the task before it. Of the
    // contexts tried, "a/b" is refused, while "a/b/" with its closing slash and a missing context
    // are accepted.
    next->setFlowMode(1);  // modal flow: only in a parent flow context
    EXPECT_FALSE(task->isAutoPlanComplete(OptString("a/b")));
    EXPECT_TRUE(task->isAutoPlanComplete(OptString("a/b/")));
    EXPECT_TRUE(task->isAutoPlanComplete(std::nullopt));

    // The share is the one refused at the start; only the parent's new estimate makes the
    // difference.
    task->setCompleteBonusDirect(50);
    parent->setExpectedTimeDirect(60);
    EXPECT_TRUE(task->isAutoPlanComplete());  // the parent may complete (it is in the root)

    // The switch is shared by all objects, so it is turned on again at once; the cases below would
    // otherwise fail.
    kivObject::setUseAutoplanner(false);
    EXPECT_FALSE(task->isAutoPlanComplete());
    kivObject::setUseAutoplanner(true);

    struct Case {
        int32_t type;
        uint64_t altCount;
        bool complete;
    };
    // An estimate alone is not enough for every type: 302 refuses with an estimate of 10, and 400
    // needs a nonzero altCount. With the estimate at -1, which counts as none, every case refuses.
    for (const Case& c : {Case{302, 0, false}, Case{400, 0, false}, Case{400, 1, true}, Case{100, 0, true}}) {
        auto o = kivObject::kivObjectByType(c.type);
        o->setAltCount(c.altCount);
        o->setExpectedTimeDirect(10);
        EXPECT_EQ(o->isAutoPlanComplete(), c.complete) << c.type;
        o->setExpectedTimeDirect(-1.0);
        EXPECT_FALSE(o->isAutoPlanComplete()) << c.type;
        o->autoPlanAdjust();  // nothing to do without an estimate
        EXPECT_EQ(o->timingState(1), 0);
    }
}

}  // namespace

#include "scheduling/calendars/kivCalendar.h"

namespace {

TEST(TimingState, DatesAreValidatedOnlyWithACalendarAndNoDrillDown) {
    auto o = kivObject::kivObjectByType(100);
    // Without a calendar a date comes back as given, and a missing date stays missing.
    EXPECT_EQ(o->validStartDate(1000.0), 1000.0);
    EXPECT_EQ(o->validEndDate(std::nullopt), std::nullopt);
    o->setCalendar(kivCalendar::nativeCalendar());  // every second is working time
    EXPECT_EQ(o->validStartDate(1000.0), 1000.0);
    EXPECT_EQ(o->validEndDate(2000.0), 2000.0);
    EXPECT_EQ(o->validStartDate(std::nullopt), std::nullopt);
}

}  // namespace
