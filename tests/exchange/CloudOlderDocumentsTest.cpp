// Cloud documents without change counts (written by an older installation, or stored before
// the counts) are decided by their change dates, as those installations decide: an older one
// becomes a cloud version beside this side's state, which is written back; a newer one
// replaces it, and an edit made here since the last write stays as "My version". A counts text
// that is damaged counts as none.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "core/kivDiagrammStore.h"
#include "core/kivFolderVersion.h"
#include "exchange/CloudDocumentStates.h"
#include "exchange/DiagramFile.h"
#include "exchange/kivCloudCoordinator.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/services/cloud/FolderCloudContainer.h"
#include "tests/common/LockHolder.h"
#include "tests/exchange/ExchangeTestSupport.h"

namespace cloudolderdocumentstest {
namespace fs = std::filesystem;
using exchangetest::addObject;

TEST(CloudChangeCounts, OnlyWellFormedTextsAreCounts) {
    struct Row {
        const char* text;
        bool counts;
    };
    const Row rows[] = {
        {"", true},           {"A=1", true},   {"A=1,B=22", true}, {"A=0", false},   {"=1", false},
        {"A=1,A=2", false},   {"A=x", false},  {"A", false},       {"A=1,", false},  {"A=-3", false},
        {"A=99999999999999999999", false},     {"A=1;B=2", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const auto parsed = cloudstates::parse(r.text);
        EXPECT_EQ(parsed.has_value(), r.counts);
        if (parsed) {
            EXPECT_EQ(cloudstates::text(*parsed), r.text);
        }
    }
}

// Counts past what a side writes are refused with a reason (a damaged text is none, as before),
// and no counts, however large, make the order overflow or flip.
TEST(CloudChangeCounts, CountsPastTheBoundsAreRefusedAndNeverOverflow) {
    std::string manySides;
    for (size_t i = 0; i <= cloudstates::kMaxSides; ++i) manySides += (i ? ",S" : "S") + std::to_string(i) + "=1";
    struct Row {
        std::string text;
        bool refused;
    };
    const Row rows[] = {
        {"A=1000000000", false},
        {"A=1000000001", true},
        {"P=9223372036854775807", true},
        {"A=1,B=99999999999999999999", true},
        {manySides, true},
        {std::string(cloudstates::kMaxSideName + 1, 'S') + "=1", true},
        {"A B=1", true},
        {"A=x", false},  // damaged: counts as none
        {"A=-3", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text.substr(0, 40));
        EXPECT_EQ(cloudstates::outOfBounds(r.text).has_value(), r.refused);
        if (r.refused) {
            EXPECT_FALSE(cloudstates::parse(r.text));
        }
    }
    const int64_t most = std::numeric_limits<int64_t>::max();
    const cloudstates::Counts huge{{"A", most}, {"B", most}}, small{{"A", 1}};
    EXPECT_TRUE(cloudstates::outranks(huge, small));
    EXPECT_FALSE(cloudstates::outranks(small, huge));
}

class CloudOlderDocumentsTest : public exchangetest::ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        joinCloud();
        auto root = delegate->rootDiagramm();
        folder = std::static_pointer_cast<kivFolder>(addObject(root, ObjectTypeFolder, "Team", {300, 300, 150, 120}));
        root->save();
        auto inside = exchangetest::nest(folder);
        inside->setName("Team");
        addObject(inside, ObjectTypeDataProcess, "Task 1", {100, 100, 150, 120});
        inside->objectChanged();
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

    // Renames the task at `at` seconds after the start, saving nothing.
    void rename(const std::string& to, double at) {
        platform::Clock::set(coretest::kNow + at);
        auto task = folder->drillDown()->kivObjects().front();
        task->setName(to);
        task->objectChanged();
    }

    // The diagram's state as an older installation writes it: no change counts.
    std::vector<uint8_t> olderForm(const std::string& name, double at) {
        rename(name, at);
        return DiagramFile::makeData(*folder->drillDown(), 2);
    }

    // Puts `bytes` in the folder as the document and merges it.
    void arrives(const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(platform::AtomicFile::write(document, bytes));
        kivCloudCoordinator::coordinator().updateFolderFrom(document);
        settle();
    }

    std::string current() { return folder->drillDown()->kivObjects().front()->name().value_or(""); }

    std::vector<std::string> versions(bool (kivFolderVersion::*kind)() const) {
        std::vector<std::string> names;
        if (folder->versions())
            for (const auto& v : *folder->versions())
                if (((*v).*kind)() && v->diagramm()) names.push_back(v->diagramm()->kivObjects().front()->name().value_or(""));
        return names;
    }

    std::shared_ptr<kivFolder> folder;
    std::string document;
};

TEST_F(CloudOlderDocumentsTest, ADocumentWithoutCountsIsDecidedByItsDate) {
    const auto older = olderForm("Older", 10);
    const auto newer = olderForm("Newer", 40);
    rename("Mine", 20);
    saveAll();

    // Older by its date: a cloud version, and this side's state goes back over it.
    arrives(older);
    EXPECT_EQ(current(), "Mine");
    EXPECT_EQ(versions(&kivFolderVersion::isCloudVersion), std::vector<std::string>{"Older"});
    auto written = DiagramFile::loadDiagramFromPVNFile(document);
    ASSERT_TRUE(written->storedDiagramm());
    EXPECT_EQ(written->storedDiagramm()->kivObjects().front()->name(), "Mine");
    EXPECT_TRUE(written->changeCounts() && cloudstates::parse(*written->changeCounts()));

    // Newer by its date: it replaces this side's state; an edit made here since the last
    // write stays as this side's own version.
    rename("Mine again", 30);
    arrives(newer);
    EXPECT_EQ(current(), "Newer");
    EXPECT_EQ(versions(&kivFolderVersion::isLocalVersion), std::vector<std::string>{"Mine again"});
}

// A merge while another copy holds the store (so this one opened it read-only): the newer
// document replaces the diagram, and this side's unsaved edit is kept as "My version" in
// memory, owed to the store, never written into the file.
TEST_F(CloudOlderDocumentsTest, OnAReadOnlyStoreMyVersionIsKeptInMemoryAndTheFileLeftAlone) {
    const auto newer = olderForm("Newer", 40);
    rename("Mine", 20);
    saveAll();
    const std::string folderGUID = folder->kivGUID().value_or("");
    folder.reset();
    delegate->applicationWillTerminate();
    delegate.reset();
    platform::resetProcessState();

    plenvio_test::LockHolder other(AppDelegate_Base::applicationDatabaseLock());
    ASSERT_TRUE(other.held());
    launch();
    ASSERT_TRUE(delegate->isReadOnly());
    const fs::path store = AppDelegate_Base::applicationDatabase();
    const auto before = platform::FileManager::contents(store.string(), std::size_t{1} << 30);
    ASSERT_TRUE(before);
    joinCloud();
    for (const auto& o : delegate->rootDiagramm()->kivObjects())
        if (o->kivGUID() == folderGUID) folder = std::dynamic_pointer_cast<kivFolder>(o);
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(current(), "Mine");

    rename("Mine again", 30);
    arrives(newer);
    EXPECT_EQ(current(), "Newer");
    EXPECT_EQ(versions(&kivFolderVersion::isLocalVersion), std::vector<std::string>{"Mine again"});
    for (const auto& v : *folder->versions()) {
        if (!v->isLocalVersion()) continue;
        // Owed: neither the version nor its diagram took a row.
        EXPECT_EQ(v->kivID(), 0u);
        EXPECT_EQ(v->loadedDiagramm()->kivID(), 0u);
        EXPECT_TRUE(v->isNeedSave());
    }
    delegate->save();
    const auto after = platform::FileManager::contents(store.string(), std::size_t{1} << 30);
    ASSERT_TRUE(after);
    EXPECT_TRUE(*after.value == *before.value);
}

}  // namespace cloudolderdocumentstest
