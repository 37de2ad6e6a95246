/*
 * Checks that PV_CHECK_INVARIANT evaluates its argument once in a build that checks invariants and
 * not at all in others, and that a non-empty result aborts with a message naming the place, the
 * expression and the problem.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/runtime/Invariant.h"

namespace {

// A verify function as the model writes them: what breaks, empty when nothing does.
std::string brokenHead() { return "the head lies past the end"; }

}  // namespace

TEST(Invariant, CheckedBuildEvaluatesOnceAndPassesWhenNothingBreaks) {
    int calls = 0;
    // The inner parentheses keep the comma from splitting the macro's argument in two.
    PV_CHECK_INVARIANT((++calls, std::string()));
    EXPECT_EQ(calls, platform::kChecksInvariants ? 1 : 0);
}

TEST(InvariantDeathTest, BrokenInvariantAbortsNamingPlaceCheckAndProblem) {
    if (!platform::kChecksInvariants) GTEST_SKIP() << "this build does not check invariants";
    // Runs the dying statement in a freshly started process, so threads of this one cannot disturb
    // it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(PV_CHECK_INVARIANT(brokenHead()),
                 "InvariantTest\\.cpp:[0-9]+: invariant broken: brokenHead\\(\\): the head lies past the end");
}
