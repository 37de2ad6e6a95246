#pragma once
// One input of the cloud-merge fuzzer: merged as a cloud document into a launched store, with
// the cloud on over a folder of the store's home, then the main loop turned until it is quiet.
// The cloud folder is made here: without it the cloud never became active and the fuzzer
// aborted at its first input. The test suite runs the seeds through the same function
// (tests/exchange/ExchangeFuzzTest.cpp), so a target that no longer merges fails there.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/kivCloudCoordinator.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/services/cloud/FolderCloudContainer.h"
#include "tests/fuzz/FuzzStore.h"

namespace fuzzcloud {

inline constexpr int kQuietWithin = 1000;  // turns of the loop
inline constexpr const char* kDocument = "input.fpvn";

// The store's cloud folder, where the input's document lies.
inline std::filesystem::path cloudFolder(const fuzzstore::Store& store) { return store.home() / "cloud"; }

// Whether the cloud is on over the store's folder (switched on when it is not).
inline bool cloudIsOn(fuzzstore::Store& store) {
    auto& cloud = kivCloudCoordinator::coordinator();
    if (cloud.status() == kivCloudCoordinator::StatusActive) return true;
    std::error_code ec;
    std::filesystem::create_directories(cloudFolder(store) / "Documents", ec);
    kivCloudCoordinator::setContainerForTesting(platform::services::FolderCloudContainer::make(cloudFolder(store).string()));
    cloud.setIsCloudEnabled(true);
    cloud.waitForCloudQueue();
    platform::RunLoop::main().runUntilIdle();
    return cloud.status() == kivCloudCoordinator::StatusActive;
}

// Merges the input; false when the cloud could not be switched on or the loop never got quiet
// (a timer that keeps coming due): both are findings.
inline bool mergeOne(fuzzstore::Store& store, const std::uint8_t* data, std::size_t size) {
    store.next();
    if (!cloudIsOn(store)) return false;
    const std::string url = (cloudFolder(store) / "Documents" / kDocument).string();
    kivCloudCoordinator::coordinator().updateFolderFrom(url, std::vector<std::uint8_t>(data, data + size));
    for (int turns = 0; platform::RunLoop::main().runOnce();)
        if (++turns >= kQuietWithin) return false;
    return true;
}

}  // namespace fuzzcloud
