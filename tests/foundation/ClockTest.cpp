/*
 * Checks how Clock parses instants, how it is pinned and moved by hand, and how it returns to real
 * time. The clock is shared by the whole process, so each test that sets it depends on starting
 * from the real clock and on the reset between tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/foundation/time/Clock.h"
#include "platform/foundation/runtime/Reset.h"

using platform::Clock;

TEST(Clock, ParsesInstants) {
    struct Case {
        std::string text;
        std::optional<double> expected;
    };
    // A text without a zone is read as UTC. An offset is subtracted: 11:30:15+02:00 and
    // 04:00:15-0530 both come to 09:30:15 UTC, hence the same number.
    const Case cases[] = {
        {"1700000000", 1700000000.0},
        {"1700000000.25", 1700000000.25},
        {"1970-01-01", 0.0},
        {"2024-03-01", 1709251200.0},
        {"2024-03-01T09:30", 1709285400.0},
        {"2024-03-01T09:30:15Z", 1709285415.0},
        {"2024-03-01T09:30:15.250Z", 1709285415.25},
        {"2024-03-01T11:30:15+02:00", 1709285415.0},
        {"2024-03-01T04:00:15-0530", 1709285415.0},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"12abc", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"2024-03-01T25:00", std::nullopt},
        {"2024-03-01T09:30:15.Z", std::nullopt},
        {"2024-03-01T09:30:15Q", std::nullopt},
        {"2024-03-01T09:30Z trailing", std::nullopt},
        {"2024-03", std::nullopt},
        {"2024-02-29", 1709164800.0},
        {"2023-02-29", std::nullopt},  // no such day: refused, not rolled into March
        {"2026-04-31", std::nullopt},
        {"2026-02-30T10:00Z", std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = Clock::parseInstant(c.text);
        // Stops here on a mismatch, so the expected value is never read when there is none.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.expected) << c.text;
        }
    }
}

TEST(Clock, SettableClockMovesOnlyWhenTold) {
    EXPECT_FALSE(Clock::isSettable());
    Clock::set(1000);
    EXPECT_EQ(Clock::now(), 1000);
    EXPECT_EQ(Clock::now(), 1000);
    Clock::advance(2.5);
    EXPECT_EQ(Clock::now(), 1002.5);
    Clock::useRealClock();
    // Shows that the pinned 1002.5 is gone without depending on the exact time of the run.
    EXPECT_GT(Clock::now(), 1.6e9);  // some time after 2020
}

TEST(Clock, ResetGoesBackToTheRealClock) {
    Clock::set(5);
    // What the reset fixture runs between tests.
    platform::resetProcessState();
    EXPECT_FALSE(Clock::isSettable());
}

TEST(Clock, EnvironmentPinsTheClock) {
    setenv("PLENVIO_NOW", "2024-03-01T09:30:15Z", 1);
    EXPECT_TRUE(Clock::initFromEnvironment());
    EXPECT_EQ(Clock::now(), 1709285415.0);

    // Undoes the pin from the good value first; otherwise isSettable() below would still be true
    // from that one and say nothing about the bad text.
    Clock::useRealClock();
    setenv("PLENVIO_NOW", "not a date", 1);
    EXPECT_FALSE(Clock::initFromEnvironment());
    EXPECT_FALSE(Clock::isSettable());

    unsetenv("PLENVIO_NOW");
    EXPECT_FALSE(Clock::initFromEnvironment());
}
