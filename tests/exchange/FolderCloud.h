#pragma once
// The cloud switched on over a folder of the test's home, its start and first search done.
#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/kivCloudCoordinator.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/services/cloud/FolderCloudContainer.h"

namespace exchangetest {

// Answers the folder's documents folder, where a document dropped in is the cloud's.
inline std::filesystem::path enableFolderCloud(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "Documents");
    kivCloudCoordinator::setContainerForTesting(platform::services::FolderCloudContainer::make(folder.string()));
    auto& cloud = kivCloudCoordinator::coordinator();
    cloud.setIsCloudEnabled(true);
    for (int i = 0; i < 3; ++i) {
        cloud.waitForCloudQueue();
        platform::RunLoop::main().runUntilIdle();
    }
    EXPECT_EQ(cloud.status(), kivCloudCoordinator::StatusActive);
    return folder / "Documents";
}

}  // namespace exchangetest
