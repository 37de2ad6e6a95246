// A cloud merge while another copy holds the store (so this one opened it read-only): a newer
// document replaces the shared diagram, and this side's unsaved edit is kept as "My version"
// in memory, owed to the store, never written into the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/kivFolderVersion.h"
#include "exchange/DiagramFile.h"
#include "exchange/kivCloudCoordinator.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/services/cloud/FolderCloudContainer.h"
#include "tests/common/LockHolder.h"
#include "tests/exchange/ExchangeTestSupport.h"

namespace cloudmergereadonlytest {
namespace fs = std::filesystem;

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CloudMergeReadOnlyStore : public exchangetest::ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        joinCloud();
        auto root = delegate->rootDiagramm();
        auto made = exchangetest::addObject(root, ObjectTypeFolder, "Team", {300, 300, 150, 120});
        root->save();
        auto inside = exchangetest::nest(made);
        inside->setName("Team");
        exchangetest::addObject(inside, ObjectTypeDataProcess, "Task 1", {100, 100, 150, 120});
        inside->objectChanged();
        folder = std::static_pointer_cast<kivFolder>(made);
        folder->setSyncMode(2);
        saveAll();
        document = (shared() / "Documents" / (*inside->kivGUID() + ".fpvn")).string();
    }

    static fs::path shared() { return plenvio_test::home() / "cloud"; }

    void joinCloud() {
        fs::create_directories(shared());
        kivCloudCoordinator::setContainerForTesting(platform::services::FolderCloudContainer::make(shared().string()));
        kivCloudCoordinator::coordinator().setIsCloudEnabled(true);
        settle();
        ASSERT_EQ(kivCloudCoordinator::cloudStatus(), kivCloudCoordinator::StatusActive);
    }

    void settle() {
        for (int i = 0; i < 3; ++i) {
            kivCloudCoordinator::coordinator().waitForCloudQueue();
            platform::RunLoop::main().runUntilIdle();
        }
    }

    void saveAll() {
        delegate->save();
        settle();
    }

    void rename(const std::string& to, double at) {
        platform::Clock::set(coretest::kNow + at);
        auto task = folder->drillDown()->kivObjects().front();
        task->setName(to);
        task->objectChanged();
    }

    std::string current() { return folder->drillDown()->kivObjects().front()->name().value_or(""); }

    std::shared_ptr<kivFolder> folder;
    std::string document;
};

TEST_F(CloudMergeReadOnlyStore, MyVersionIsKeptInMemoryAndTheFileIsLeftAlone) {
    // A document made later elsewhere (by its date), held back until this side runs read-only.
    rename("Newer", 40);
    const auto newer = DiagramFile::makeData(*folder->drillDown(), 2);
    rename("Mine", 20);
    saveAll();
    const std::string folderGUID = folder->kivGUID().value_or("");
    folder.reset();
    delegate->applicationWillTerminate();
    delegate.reset();
    platform::resetProcessState();

    // Another copy holds the store: this one reads it and writes nothing.
    plenvio_test::LockHolder other(AppDelegate_Base::applicationDatabaseLock());
    ASSERT_TRUE(other.held());
    launch();
    ASSERT_TRUE(delegate->isReadOnly());
    const fs::path store = AppDelegate_Base::applicationDatabase();
    const std::string before = bytesOf(store);
    joinCloud();
    for (const auto& o : delegate->rootDiagramm()->kivObjects())
        if (o->kivGUID() == folderGUID) folder = std::dynamic_pointer_cast<kivFolder>(o);
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(current(), "Mine");

    rename("Mine again", 30);
    ASSERT_TRUE(platform::AtomicFile::write(document, newer));
    kivCloudCoordinator::coordinator().updateFolderFrom(document);
    settle();

    EXPECT_EQ(current(), "Newer");
    ASSERT_TRUE(folder->versions());
    std::shared_ptr<kivFolderVersion> mine;
    for (const auto& v : *folder->versions())
        if (v->isLocalVersion()) mine = v;
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(mine->loadedDiagramm(), nullptr);
    EXPECT_EQ(mine->loadedDiagramm()->kivObjects().front()->name(), "Mine again");
    // Owed: no row was taken for the version or its diagram.
    EXPECT_EQ(mine->kivID(), 0u);
    EXPECT_EQ(mine->loadedDiagramm()->kivID(), 0u);
    EXPECT_TRUE(mine->isNeedSave());
    delegate->save();
    EXPECT_EQ(bytesOf(store), before);
}

}  // namespace cloudmergereadonlytest
