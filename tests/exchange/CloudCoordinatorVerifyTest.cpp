// The cloud coordinator checks its status machine where a step settles: a halt that leaves a
// status outside the machine, or an active cloud without its identity, stops the program
// there, naming what broke; a halt while the search gathers leaves nothing of the search.
#include <gtest/gtest.h>

#include <functional>

#include "exchange/kivCloudCoordinator.h"
#include "platform/foundation/runtime/Invariant.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/common/TestHome.h"
#include "tests/exchange/ExchangeTestSupport.h"
#include "tests/exchange/FolderCloud.h"

namespace {

class CloudCoordinatorVerify : public exchangetest::ExchangeTest {};
class CloudCoordinatorVerifyDeathTest : public exchangetest::ExchangeTest {};

}  // namespace

TEST_F(CloudCoordinatorVerifyDeathTest, BrokenStatusMachineStopsWhereItSettles) {
    if (!platform::kChecksInvariants) GTEST_SKIP() << "this build does not check invariants";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    exchangetest::enableFolderCloud(plenvio_test::home() / "cloud");
    auto& cloud = kivCloudCoordinator::coordinator();
    ASSERT_EQ(cloud.verify(true), "");
    struct Case {
        const char* name;
        std::function<void()> breakAndSettle;
        const char* problem;
    };
    const Case cases[] = {
        {"a halt to a code outside the machine", [&] { cloud.haltCloud(42); },
         "invariant broken: verify\\(true\\): status 42 is none of the machine's"},
        {"a stop that leaves the cloud active", [&] { cloud.stopCloud(kivCloudCoordinator::StatusActive); },
         "verify\\(true\\): active without an identity"},
    };
    for (const Case& c : cases) EXPECT_DEATH(c.breakAndSettle(), c.problem) << c.name;
}

// The identity gone while the first search gathers: the halt ends the search with its
// observers, which would otherwise stay registered for a query that is gone.
TEST_F(CloudCoordinatorVerify, HaltDuringTheSearchLeavesNothingOfIt) {
    exchangetest::enableFolderCloud(plenvio_test::home() / "cloud");
    auto& cloud = kivCloudCoordinator::coordinator();
    cloud.initiateSearch();
    cloud.haltCloud(kivCloudCoordinator::StatusNotAvailable);
    EXPECT_EQ(cloud.verify(true), "");
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cloud.status(), kivCloudCoordinator::StatusNotAvailable);
}
