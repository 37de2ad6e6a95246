/*
 * Checks that resets run last registered first, and that registering a key again swaps its
 * callback without moving it: 2, then 3.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/runtime/Reset.h"

TEST(Reset, RunsInReverseOrderOnceEachKey) {
    std::vector<int> order;
    platform::registerReset("test.a", [&] { order.push_back(1); });
    platform::registerReset("test.b", [&] { order.push_back(2); });
    platform::registerReset("test.a", [&] { order.push_back(3); });  // replaces, keeps its place
    platform::resetProcessState();
    EXPECT_EQ(order, (std::vector<int>{2, 3}));
    // The callbacks hold a reference to the local order, so they must be replaced before it goes
    // away.
    platform::registerReset("test.a", nullptr);
    platform::registerReset("test.b", nullptr);
}
