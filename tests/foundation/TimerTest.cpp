/*
 * Drives timers on the main run loop under a clock that the tests set and advance themselves, so
 * no test waits for real time. Most callbacks note the offset from the start at which they ran;
 * loop.advance moves the clock forward and fires what falls due on the way. The tests cover firing
 * order, moved fire dates, repetition, invalidation and who keeps a timer alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/time/Clock.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/Timer.h"

using platform::Clock;
using platform::RunLoop;
using platform::Timer;

namespace {

constexpr double kStart = 1000;

// A pinned clock and a log of (label, clock at firing).
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::set(kStart); }

    Timer::Callback record(std::string label) {
        // The callback holds a pointer to the fixture, so it must not run after the test has
        // ended.
        return [this, label](Timer&) { fired.push_back({label, Clock::now() - kStart}); };
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (auto& f : fired) out.push_back(f.label);
        return out;
    }

    struct Firing {
        std::string label;
        double at;
    };
    std::vector<Firing> fired;
    RunLoop& loop = RunLoop::main();
};

}  // namespace

TEST_F(TimerTest, FireInOrderOfDateThenOfScheduling) {
    Timer::scheduled(3, false, record("c"));
    Timer::scheduled(1, false, record("a"));
    Timer::scheduled(2, false, record("b1"));
    Timer::scheduled(2, false, record("b2"));
    loop.postEvent([this] { fired.push_back({"event", Clock::now() - kStart}); }, false);
    loop.advance(5);
    EXPECT_EQ(labels(), (std::vector<std::string>{"event", "a", "b1", "b2", "c"}));
    ASSERT_EQ(fired.size(), 5u);
    EXPECT_EQ(fired[1].at, 1);
    EXPECT_EQ(fired[2].at, 2);
    EXPECT_EQ(fired[4].at, 3);
    EXPECT_EQ(Clock::now(), kStart + 5);
}

TEST_F(TimerTest, RunUntilIdleDoesNotMoveTheClock) {
    auto timer = Timer::scheduled(0.5, false, record("later"));
    loop.runUntilIdle();
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(Clock::now(), kStart);
    EXPECT_TRUE(timer->isValid());
}

TEST_F(TimerTest, MovedFireDateFiresAtTheNewDate) {
    auto earlier = Timer::scheduled(5, false, record("earlier"));
    auto later = Timer::scheduled(2, false, record("later"));
    // The moves reverse the order: 5 becomes 1.5 and 2 becomes 6. The advance to 1.4 stops just
    // short of the first.
    earlier->setFireDate(kStart + 1.5);
    later->setFireDate(kStart + 6);
    loop.advance(1.4);
    EXPECT_TRUE(fired.empty());
    loop.advance(10);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].label, "earlier");
    EXPECT_EQ(fired[0].at, 1.5);
    EXPECT_EQ(fired[1].label, "later");
    EXPECT_EQ(fired[1].at, 6);
    EXPECT_FALSE(earlier->isValid());  // a one-shot timer is done after firing
}

TEST_F(TimerTest, DebounceKeepsPushingTheFireDate) {
    // Each keystroke moves the fire date to now + 0.7 s; only the last one fires.
    auto debounce = Timer::scheduled(0.7, false, record("search"));
    for (int key = 0; key < 4; ++key) {
        // Each step of 0.5 s is shorter than the 0.7 s delay. The last key comes at 2.0, so the
        // timer fires at 2.7.
        loop.advance(0.5);
        debounce->setFireDate(Clock::now() + 0.7);
    }
    EXPECT_TRUE(fired.empty());
    loop.advance(1);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0].at, 2.7, 1e-9);
}

TEST_F(TimerTest, PastFireDateFiresAtTheNextTurn) {
    auto timer = Timer::scheduled(1e6, true, record("autosave"));
    timer->setFireDate(kStart - 10);
    loop.runUntilIdle();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].at, 0);
    EXPECT_TRUE(timer->isValid());
    // The next date counts from the planned date, 10 s before the start, and not from the moment
    // of firing.
    EXPECT_EQ(timer->fireDate(), kStart + 1e6 - 10);
}

TEST_F(TimerTest, RepeatingTimerFiresEveryIntervalUntilInvalidated) {
    std::vector<double> at;
    auto timer = Timer::scheduled(0.7, true, [&](Timer& t) {
        at.push_back(Clock::now() - kStart);
        if (at.size() == 3) t.invalidate();
    });
    // Ten seconds have room for 14 firings; invalidating in the third ends the series.
    loop.advance(10);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(at[0], 0.7, 1e-9);
    EXPECT_NEAR(at[1], 1.4, 1e-9);
    EXPECT_NEAR(at[2], 2.1, 1e-9);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(TimerTest, RepeatingTimerMovedWhileWaitingRepeatsFromItsNewDate) {
    auto timer = Timer::scheduled(10, true, record("tick"));
    timer->setFireDate(kStart + 3);
    loop.advance(14);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].at, 3);
    EXPECT_EQ(fired[1].at, 13);
}

TEST_F(TimerTest, CallbackCanMoveItsOwnTimer) {
    int count = 0;
    // A one-shot timer re-armed from its own callback fires again; a repeating timer moved from
    // its callback takes the new date instead of date + interval.
    auto oneShot = Timer::scheduled(1, false, [&](Timer& t) {
        if (++count < 3) t.setFireDate(Clock::now() + 2);
    });
    std::vector<double> repeating;
    auto tick = Timer::scheduled(1, true, [&](Timer& t) {
        repeating.push_back(Clock::now() - kStart);
        if (repeating.size() == 1) t.setFireDate(Clock::now() + 0.25);
    });
    loop.advance(6);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(oneShot->isValid());
    ASSERT_GE(repeating.size(), 3u);
    EXPECT_EQ(repeating[0], 1);
    EXPECT_EQ(repeating[1], 1.25);
    EXPECT_EQ(repeating[2], 2.25);
    // The loop still holds this timer, and its callback refers to the local vector, so it has to
    // stop before the test returns.
    tick->invalidate();
}

TEST_F(TimerTest, InvalidatingAnotherTimerDueAtTheSameTimeStopsIt) {
    std::shared_ptr<Timer> second;
    Timer::scheduled(1, false, [&](Timer&) {
        fired.push_back({"first", 0});
        // The pointer is captured by reference because it is assigned only after this timer is
        // scheduled; the callback reads it when the loop advances.
        second->invalidate();
    });
    second = Timer::scheduled(1, false, record("second"));
    loop.advance(2);
    EXPECT_EQ(labels(), (std::vector<std::string>{"first"}));
}

TEST_F(TimerTest, LoopKeepsTimerAliveAndInvalidateReleasesTheCallback) {
    auto captured = std::make_shared<int>(7);
    std::weak_ptr<int> watch = captured;
    int seen = 0;
    std::weak_ptr<Timer> weakTimer;
    {
        auto timer = Timer::scheduled(1, true, [captured, &seen](Timer&) { seen = *captured; });
        weakTimer = timer;
    }
    // From here on only the callback's copy keeps the int alive, so watch tells whether the
    // callback still exists.
    captured.reset();
    loop.advance(1);
    EXPECT_EQ(seen, 7);
    ASSERT_FALSE(weakTimer.expired());
    // The pointer from lock() lives only until the end of this statement; a named one would keep
    // the timer alive through the checks below.
    weakTimer.lock()->invalidate();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(weakTimer.expired());
}

TEST_F(TimerTest, ResetDropsScheduledTimers) {
    auto timer = Timer::scheduled(1, true, record("tick"));
    platform::resetProcessState();
    Clock::set(kStart);
    loop.advance(5);
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(timer->isValid());
    // The new date lies within the next advance, from 5 to 10, so if it took effect it would show
    // in fired.
    timer->setFireDate(kStart + 6);  // no effect on an invalid timer
    loop.advance(5);
    EXPECT_TRUE(fired.empty());
}
