// The folder watcher's flush: every change made before it has reached the handler when it
// returns, so tests (and anything else that must know) need not wait and guess.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FolderWatcher.h"
#include "tests/common/TestHome.h"

namespace {
namespace fs = std::filesystem;

TEST(FolderWatcher, FlushDeliversEveryEarlierChangeBeforeItReturns) {
    const fs::path folder = plenvio_test::home() / "watched";
    fs::create_directories(folder);
    std::mutex mutex;
    std::vector<std::string> seen;
    platform::FolderWatcher watcher([&](const std::string&, const std::string& name, platform::FolderWatcher::Change change) {
        if (change == platform::FolderWatcher::Change::Removed) return;
        std::lock_guard<std::mutex> lock(mutex);
        if (seen.empty() || seen.back() != name) seen.push_back(name);
    });
    ASSERT_TRUE(watcher.watch(folder.string()));
    for (int round = 0; round < 20; ++round) {
        const std::string name = "f" + std::to_string(round);
        ASSERT_TRUE(platform::AtomicFile::write((folder / name).string(), std::string("x")));
        watcher.flush();
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), name) << "flushed after round " << round;
    }
}

TEST(FolderWatcher, FlushOfAWatcherThatDoesNotRunReturns) {
    platform::FolderWatcher watcher([](const std::string&, const std::string&, platform::FolderWatcher::Change) {});
    watcher.flush();  // nothing watched, nothing waiting
    SUCCEED();
}

}  // namespace
