// A store that another process writes (a copy that was not handed over, a program that reached
// the file past the running copy): this process reads what is there, says so once in plain
// words, and writes nothing into it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "platform/foundation/runtime/Reset.h"
#include "tests/common/LockHolder.h"
#include "tests/core/CoreTestSupport.h"

namespace storeinusetest {

namespace fs = std::filesystem;

constexpr const char* kInUse = "Another copy of Plenvio is using the database file";

std::string storeBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using coretest::launchWhole;

TEST(StoreInUse, AnotherProcessesStoreIsReadAndNeverWritten) {
    launchWhole()->applicationWillTerminate();  // the first content, closed into the file
    platform::resetProcessState();
    const fs::path file = AppDelegate_Base::applicationDatabase();
    const std::string before = storeBytes(file);
    plenvio_test::LockHolder other(AppDelegate_Base::applicationDatabaseLock());
    ASSERT_TRUE(other.held());

    auto d = launchWhole();
    ASSERT_TRUE(d->isReadOnly());
    EXPECT_FALSE(d->isFirstLaunch());
    ASSERT_FALSE(d->reportedErrors().empty());
    EXPECT_EQ(d->reportedErrors()[0].rfind(kInUse, 0), 0u) << d->reportedErrors()[0];
    EXPECT_NE(d->reportedErrors()[0].find(file.string()), std::string::npos);
    EXPECT_TRUE(d->isStoreFaultReported());  // what fails after it is logged, not shown again
    // What the other process committed is there to read.
    ASSERT_TRUE(d->rootDiagramm());
    EXPECT_EQ(d->rootDiagramm()->kivID(), 1u);
    EXPECT_EQ(coretest::scalar(d->database(), "SELECT count(*) FROM kiv_object WHERE name='My first diagram'"), 2);

    // An edit and every way of saving leave the file as it was; the edit stays unsaved.
    auto edit = kivObject::createWithName("Edit", platform::Rect{300, 300, 150, 120});
    d->rootDiagramm()->addObject(edit);
    d->save();
    d->saveState();
    d->applicationWillTerminate();
    EXPECT_TRUE(edit->isNeedSave());
    EXPECT_EQ(storeBytes(file), before);
    EXPECT_FALSE(fs::exists(file.string() + "-wal") && fs::file_size(file.string() + "-wal") > 0);

    // The other process gone, its lock file left behind: the store is written again.
    platform::resetProcessState();
    other.release();
    auto later = launchWhole();
    EXPECT_FALSE(later->isReadOnly());
    EXPECT_TRUE(later->reportedErrors().empty()) << later->reportedErrors()[0];
    EXPECT_FALSE(plenvio_test::LockHolder(AppDelegate_Base::applicationDatabaseLock()).held());
}

TEST(StoreInUse, AStoreTheOtherProcessIsStillMakingIsNotTouched) {
    const fs::path file = AppDelegate_Base::applicationDatabase();
    plenvio_test::LockHolder other(AppDelegate_Base::applicationDatabaseLock());
    ASSERT_TRUE(other.held());
    for (const std::string left : {"", "half a file"}) {
        if (!left.empty()) std::ofstream(file, std::ios::binary) << left;
        auto d = launchWhole();
        // The first content is made in memory, so the launch has something to show.
        ASSERT_TRUE(d->isReadOnly());
        EXPECT_TRUE(d->isFirstLaunch());
        ASSERT_TRUE(d->rootDiagramm());
        ASSERT_FALSE(d->reportedErrors().empty());
        EXPECT_EQ(d->reportedErrors()[0].rfind(kInUse, 0), 0u) << d->reportedErrors()[0];
        d->applicationWillTerminate();
        if (left.empty()) EXPECT_FALSE(fs::exists(file)) << "the other process makes it";
        else EXPECT_EQ(storeBytes(file), left);
        platform::resetProcessState();
    }
}

}  // namespace storeinusetest
