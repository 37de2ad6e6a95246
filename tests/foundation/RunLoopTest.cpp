/*
 * Drives the process's main run loop on a clock set to 1000 before each test, and mostly compares
 * the order of entries in log. advance moves the clock and runs what falls due, runUntilIdle runs
 * what is due now without moving it, and run blocks until a quit or, when so set, until idle. Work
 * comes in as timers, posted events and dispatches from other threads, and its callbacks run on
 * the thread that turns the loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/time/Clock.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/Timer.h"

using platform::Clock;
using platform::RunLoop;

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::set(1000); }
    RunLoop& loop = RunLoop::main();
    std::vector<std::string> log;
};

}  // namespace

TEST_F(RunLoopTest, PerformAfterDelayRunsOnceAtItsTime) {
    loop.performAfterDelay(0.3, [&] { log.push_back("dismiss"); });
    // 0.29 stops just short of the delay and the next 0.01 reaches it, which pins the start to its
    // due time.
    loop.advance(0.29);
    EXPECT_TRUE(log.empty());
    loop.advance(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"dismiss"}));
    loop.advance(5);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(RunLoopTest, CancelledPerformsDoNotRun) {
    // Only the address matters: it is the key that groups the performs to be cancelled together.
    int owner = 0;
    auto single = loop.performAfterDelay(1, [&] { log.push_back("single"); });
    loop.performAfterDelay(1, [&] { log.push_back("owned-1"); }, &owner);
    loop.performAfterDelay(2, [&] { log.push_back("owned-2"); }, &owner);
    loop.performAfterDelay(2, [&] { log.push_back("other"); });
    // The handle cancels one perform, the owner key both of its own. "other" was given no owner
    // and has to survive; advancing by 3 passes every due time.
    single->invalidate();
    loop.cancelPerforms(&owner);
    loop.advance(3);
    EXPECT_EQ(log, (std::vector<std::string>{"other"}));
}

TEST_F(RunLoopTest, DispatchFromAnotherThreadRunsOnTheMainLoop) {
    std::thread::id ranOn;
    bool sawMain = false;
    std::thread worker([&] {
        platform::dispatchMain([&] {
            ranOn = std::this_thread::get_id();
            sawMain = RunLoop::isMainThread();
            log.push_back("first");
        });
        platform::dispatchMain([&] { log.push_back("second"); });
    });
    // After the join both dispatches are queued, so an empty log shows that queuing alone runs
    // nothing.
    worker.join();
    EXPECT_TRUE(log.empty());  // nothing runs until the loop turns
    loop.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(sawMain);
    EXPECT_EQ(Clock::now(), 1000);
}

TEST_F(RunLoopTest, RunBlocksUntilQuitFromAnotherThread) {
    std::thread worker([&] {
        platform::dispatchMain([&] {
            log.push_back("work");
            // Work with no delay that is added while the loop runs the dispatch still runs before
            // run() returns, even if the quit has already been asked for.
            loop.performAfterDelay(0, [&] { log.push_back("after"); });
        });
        loop.quit();
    });
    // The dispatch is queued before the quit, so run() sees the work before it stops, however
    // the two threads interleave.
    loop.run();
    worker.join();
    EXPECT_EQ(log, (std::vector<std::string>{"work", "after"}));
}

TEST_F(RunLoopTest, QuitWhenIdleReturnsOnceDueWorkIsDone) {
    loop.postEvent([&] { log.push_back("event"); }, false);
    // An hour ahead is not due, so it neither keeps the loop from being idle nor runs before run()
    // returns.
    loop.performAfterDelay(3600, [&] { log.push_back("much later"); });
    loop.setQuitWhenIdle(true);
    loop.run();
    EXPECT_EQ(log, (std::vector<std::string>{"event"}));
}

TEST_F(RunLoopTest, IdleObserversRunAfterDueWorkAndEndOfEventAfterEachItem) {
    loop.addIdleObserver([&] { log.push_back("idle"); });
    loop.postEvent([&] {
        log.push_back("touch");
        // The callback belongs to the item being run: it comes before "dispatched", which was
        // already queued, and not at the idle point.
        loop.atEndOfEvent([&] { log.push_back("end of touch"); });
    }, false);
    platform::dispatchMain([&] { log.push_back("dispatched"); });
    loop.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"touch", "end of touch", "dispatched", "idle"}));
}

TEST_F(RunLoopTest, IdleObserverThatSchedulesWorkGetsAnotherIdlePoint) {
    int idle = 0;
    auto id = loop.addIdleObserver([&] {
        // Only the first call posts an event. That makes the loop busy again and brings a second
        // idle point, where nothing is posted and runUntilIdle can return: two calls in all.
        if (++idle == 1) loop.postEvent([&] { log.push_back("from idle"); }, false);
    });
    loop.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"from idle"}));
    EXPECT_EQ(idle, 2);
    loop.removeIdleObserver(id);
    loop.runUntilIdle();
    EXPECT_EQ(idle, 2);
}
