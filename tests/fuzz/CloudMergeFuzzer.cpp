// libFuzzer entry point for cloud documents: each input is merged into a launched store
// with the cloud on, then the main loop is turned until it is quiet; a loop that never gets
// quiet (a timer that keeps coming due) is a finding. Not part of the normal build: configure
// with -DPLENVIO_FUZZERS=ON and clang as the compiler (see tests/CMakeLists.txt);
// corpus/CloudMergeFuzzer holds its seeds. The test suite runs a bounded, seeded form of the
// same fuzzing (tests/exchange/CloudSyncTest.cpp).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "exchange/kivCloudCoordinator.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/services/cloud/FolderCloudContainer.h"
#include "tests/fuzz/FuzzStore.h"

namespace {

constexpr int kQuietWithin = 1000;  // turns of the loop

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzstore::Store store;
    store.next();
    auto& cloud = kivCloudCoordinator::coordinator();
    if (cloud.status() != kivCloudCoordinator::StatusActive) {
        kivCloudCoordinator::setContainerForTesting(
            platform::services::FolderCloudContainer::make((store.home() / "cloud").string()));
        cloud.setIsCloudEnabled(true);
        cloud.waitForCloudQueue();
        platform::RunLoop::main().runUntilIdle();
        if (cloud.status() != kivCloudCoordinator::StatusActive) std::abort();
    }
    const std::string url = (store.home() / "cloud" / "Documents" / "input.fpvn").string();
    cloud.updateFolderFrom(url, std::vector<uint8_t>(data, data + size));
    int turns = 0;
    while (platform::RunLoop::main().runOnce()) {
        if (++turns >= kQuietWithin) std::abort();
    }
    return 0;
}
