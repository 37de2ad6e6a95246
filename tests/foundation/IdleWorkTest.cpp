// Work for the main loop's idle moments: it waits for a quiet moment that every busy turn moves
// on (but not past a cap), runs a piece a turn, and a piece asked for again keeps one place;
// work of the process runs once however often it is asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/runtime/IdleWork.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"

using platform::Clock;
using platform::RunLoop;

namespace {

class IdleWorkTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::set(1000); }
    // A touch that keeps the loop busy for a moment (the clock runs on by `seconds` after it).
    void busy(double seconds) {
        loop.postEvent([] {});
        loop.runUntilIdle();
        loop.advance(seconds);
    }
    RunLoop& loop = RunLoop::main();
    std::vector<std::string> ran;
};

}  // namespace

TEST_F(IdleWorkTest, PiecesWaitForAQuietMomentAndRunOneATurnInOrder) {
    platform::doWhenIdle("a", [&] { ran.push_back("a"); });
    platform::doWhenIdle("b", [&] { ran.push_back("b"); });
    platform::doWhenIdle("a", [&] { ran.push_back("a again"); });  // keeps a's place
    loop.runUntilIdle();
    EXPECT_TRUE(ran.empty()) << "nothing runs inside the turn that asked";
    // Busy every 0.2 s: the quiet moment never comes, until 3 s after the ask the first runs.
    for (int i = 0; i < 14; ++i) busy(0.2);
    EXPECT_TRUE(ran.empty());
    for (int i = 0; i < 2; ++i) busy(0.2);
    EXPECT_EQ(ran, (std::vector<std::string>{"a again"}));
    EXPECT_EQ(platform::waitingIdleWork(), 1);
    // The next one after a quiet moment of its own.
    loop.advance(0.29);
    EXPECT_EQ(ran.size(), 1u);
    loop.advance(0.31);
    EXPECT_EQ(ran, (std::vector<std::string>{"a again", "b"}));
    EXPECT_EQ(platform::waitingIdleWork(), 0);
    loop.advance(10);
    EXPECT_EQ(ran.size(), 2u);
}

// Screens made again and again ask for the process's work each time: it runs once, the newest
// ask while it waits, and a fresh process (a test's reset) runs it again.
TEST_F(IdleWorkTest, WorkOfTheProcessRunsOnceHoweverOftenItIsAsked) {
    auto ask = [&](const std::string& said) { platform::doOnceWhenIdle("formatters", [&, said] { ran.push_back(said); }); };
    ask("first");
    ask("second");
    loop.advance(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
    ask("third");
    EXPECT_EQ(platform::waitingIdleWork(), 0);
    loop.advance(10);
    EXPECT_EQ(ran.size(), 1u);
    // A piece of the moment under another name still runs at each ask.
    platform::doWhenIdle("checkpoint", [&] { ran.push_back("checkpoint"); });
    loop.advance(1);
    platform::doWhenIdle("checkpoint", [&] { ran.push_back("checkpoint"); });
    loop.advance(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"second", "checkpoint", "checkpoint"}));

    platform::resetProcessState();
    Clock::set(1000);
    ask("after the reset");
    loop.advance(1);
    EXPECT_EQ(ran.back(), "after the reset");
}
