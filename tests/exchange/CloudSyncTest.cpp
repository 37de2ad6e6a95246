// Cloud sharing: two stores sharing one container folder. An edit in another process arrives
// through the folder watch; versions merge without duplicates and are pruned to the limit; a
// conflict copy is merged; the switch off stops merging; a failed write is written again later;
// a document no folder refers to waits in a placeholder until its real folder arrives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <thread>

#include "core/kivFolderVersion.h"
#include "exchange/CloudLocalCopy.h"
#include "exchange/DiagramFile.h"
#include "exchange/kivCloudCoordinator.h"
#include "execution/kivTrigger.h"
#include "execution/kivTriggerWatch.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/services/cloud/FakeCloudContainer.h"
#include "platform/services/cloud/FolderCloudContainer.h"
#include "tests/common/RunProgram.h"
#include "tests/common/TestHome.h"
#include "tests/exchange/ArchiveBytes.h"
#include "tests/exchange/ExchangeTestSupport.h"
#include "tests/fuzz/CloudMergeInput.h"

namespace cloudsynctest {
namespace fs = std::filesystem;
using exchangetest::addObject;
using exchangetest::nest;

constexpr const char* kPeerFolderEnv = "PLENVIO_CLOUD_PEER_FOLDER";
constexpr const char* kPeerGUIDEnv = "PLENVIO_CLOUD_PEER_GUID";
// How long a side waits before it takes a gone document for taken out (a little more).
constexpr double kStandStillSeconds = 11;

// A container folder whose writes can be refused, as a folder mounted read-only refuses them
// (the tests run as root, for whom permissions refuse nothing).
class ReadOnlyCloud : public platform::services::FakeCloudContainer {
public:
    static std::shared_ptr<ReadOnlyCloud> make(std::string root) {
        return std::shared_ptr<ReadOnlyCloud>(new ReadOnlyCloud(std::move(root)));
    }
    std::atomic<bool> readOnly{false};
    platform::FileStatus coordinateWrite(const std::string& path, WriteKind kind,
                                         const platform::services::FilePresenter* exclude,
                                         const Accessor& accessor) override {
        if (readOnly) return platform::FileStatus::failure("Read-only file system: " + path, EROFS);
        return FakeCloudContainer::coordinateWrite(path, kind, exclude, accessor);
    }

private:
    explicit ReadOnlyCloud(std::string root) : FakeCloudContainer(std::move(root)) {}
};

// Drives the main loop until `done` holds or `seconds` of real time have passed.
bool runUntilDone(const std::function<bool()>& done, double seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        kivCloudCoordinator::coordinator().waitForCloudQueue();
        platform::RunLoop::main().runUntilIdle();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<std::string> objectNames(const std::shared_ptr<kivDiagramm>& d) {
    std::vector<std::string> names;
    if (!d) return names;
    for (const auto& o : d->kivObjects()) names.push_back(o->name().value_or(""));
    return names;
}

std::shared_ptr<kivDiagramm> diagramByGUID(const OptString& guid) {
    const uint64_t id = kivObject::kivIDbyObjectGID(guid);
    return id != 0 ? kivDiagramm::loadByID(id) : nullptr;
}

class CloudSyncTest : public exchangetest::ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        shared_ = (plenvio_test::home() / "cloud").string();
        fs::create_directories(shared_);
    }

    kivCloudCoordinator& cloud() { return kivCloudCoordinator::coordinator(); }

    // Switches the cloud on over the shared folder and lets the start and the first search run.
    void enableCloud(std::shared_ptr<platform::services::CloudContainer> container = nullptr) {
        if (!container) container = platform::services::FolderCloudContainer::make(shared_);
        kivCloudCoordinator::setContainerForTesting(container);
        cloud().setIsCloudEnabled(true);
        settle();
        ASSERT_EQ(cloud().status(), kivCloudCoordinator::StatusActive);
    }

    void settle() {
        for (int i = 0; i < 3; ++i) {
            cloud().waitForCloudQueue();
            platform::RunLoop::main().runUntilIdle();
        }
    }

    void saveAll() {
        delegate->save();
        settle();
    }

    // A folder on the Desktop shared in `mode`, holding one task.
    std::shared_ptr<kivFolder> makeSharedFolder(const std::string& name, int32_t mode) {
        auto root = delegate->rootDiagramm();
        auto folder = std::static_pointer_cast<kivFolder>(addObject(root, ObjectTypeFolder, name, {300, 300, 150, 120}));
        root->save();
        auto inside = nest(folder);
        inside->setName(name);
        addObject(inside, ObjectTypeDataProcess, "Task 1", {100, 100, 150, 120});
        inside->objectChanged();
        folder->setSyncMode(mode);
        saveAll();
        return folder;
    }

    // Shares a folder "Team" holding "Task 1", then leaves the folder's diagram's document
    // alone in the container (without the catalog, so that another store reading it gives it a
    // placeholder folder). Its path goes to `path`; answers its bytes.
    std::vector<uint8_t> sharedDiagramDocumentAlone(std::string& path) {
        enableCloud();
        auto folder = makeSharedFolder("Team", 2);
        path = document(folder->drillDown()->kivGUID());
        EXPECT_TRUE(platform::FileManager::removeItem(document(std::string(SystemGUIDDesktop))));
        auto bytes = platform::FileManager::contents(path);
        return bytes ? *bytes.value : std::vector<uint8_t>{};
    }

    std::string document(const OptString& guid) const {
        return (fs::path(shared_) / "Documents" / (guid.value_or("") + ".fpvn")).string();
    }

    std::string shared_;
};

// ---- the status machine ----

TEST_F(CloudSyncTest, StatusFollowsSwitchAccountAndContainer) {
    EXPECT_EQ(cloud().status(), kivCloudCoordinator::StatusOff);
    EXPECT_EQ(kivCloudCoordinator::cloudStatusDescription(9), "iCloud not available");
    EXPECT_EQ(kivCloudCoordinator::cloudStatusDescription(1), "iCloud active");
    EXPECT_EQ(cloud().versionsCount(), 10);

    // No account: not available, and nothing remembered.
    auto noAccount = platform::services::FakeCloudContainer::make(shared_);
    noAccount->identity = std::optional<std::string>{};
    kivCloudCoordinator::setContainerForTesting(noAccount);
    cloud().setIsCloudEnabled(true);
    settle();
    EXPECT_EQ(cloud().status(), kivCloudCoordinator::StatusNotAvailable);
    cloud().setIsCloudEnabled(false);

    // With an account: starting, then active once the container is found.
    int posts = 0;
    platform::NotificationCenter::defaultCenter().addObserver(CloudStatusNotification, nullptr,
                                                              [&](const platform::Notification&) { ++posts; }, this);
    enableCloud();
    EXPECT_TRUE(cloud().isNeedFullCloudSync());
    EXPECT_GE(posts, 1);
    EXPECT_TRUE(platform::UserDefaults::standard().dataForKey(kCloudTokenKey));
    // Off from active: status 0 with one notice, the queue emptied and the identity forgotten.
    auto folder = makeSharedFolder("Team", 2);
    folder->drillDown()->objectChanged();
    folder->drillDown()->save();
    EXPECT_EQ(cloud().syncList().size(), 1u);
    posts = 0;
    cloud().setIsCloudEnabled(false);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cloud().status(), kivCloudCoordinator::StatusOff);
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(cloud().syncList().empty());
    EXPECT_FALSE(platform::UserDefaults::standard().dataForKey(kCloudTokenKey));
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);

    // A versions setting of 0 reads as 10 at the next start.
    platform::UserDefaults::standard().setInteger(0, kCloudVersionsCountKey);
    platform::resetProcessState();
    launch();
    EXPECT_EQ(kivCloudCoordinator::coordinator().versionsCount(), 10);
}

TEST_F(CloudSyncTest, AnAccountThatGoesHaltsTheCloudAndItsWatch) {
    auto container = platform::services::FakeCloudContainer::make(shared_);
    enableCloud(container);
    auto folder = makeSharedFolder("Team", 2);
    const auto guid = folder->drillDown()->kivGUID();
    const std::string older = (plenvio_test::home() / "older.fpvn").string();
    ASSERT_TRUE(platform::FileManager::copyItem(document(guid), older));
    platform::Clock::set(coretest::kNow + 60);
    folder->drillDown()->objectChanged();
    saveAll();

    container->identity = std::optional<std::string>{};
    platform::NotificationCenter::defaultCenter().post(platform::services::kCloudIdentityDidChangeNotification);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cloud().status(), kivCloudCoordinator::StatusNotAvailable);
    // Nothing is watched any more: a conflict copy a sync tool leaves is not merged.
    const std::string conflict =
        (fs::path(shared_) / "Documents" / (*guid + ".sync-conflict-20261214-101010-PEER.fpvn")).string();
    ASSERT_TRUE(platform::FileManager::copyItem(older, conflict));
    runUntilDone([] { return false; }, 0.5);
    EXPECT_FALSE(folder->versions());
    EXPECT_TRUE(platform::FileManager::fileExists(conflict));
}

TEST_F(CloudSyncTest, SavesQueueTheFolderDiagramOnceAndWriteItsDocument) {
    enableCloud();
    auto folder = makeSharedFolder("Team", 2);
    auto inside = folder->drillDown();
    const auto guid = inside->kivGUID();
    EXPECT_TRUE(platform::FileManager::fileExists(document(guid)));
    EXPECT_TRUE(platform::FileManager::fileExists(document(std::string(SystemGUIDDesktop))));
    // Two edits inside, one nested a level down: one entry for the folder's diagram.
    auto task = inside->kivObjects().front();
    auto below = nest(task);
    addObject(below, ObjectTypeDataProcess, "Step", {100, 100, 150, 120});
    below->objectChanged();
    below->save();
    inside->objectChanged();
    inside->save();
    auto queued = cloud().syncList();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued.front(), inside);
    // A diagram in the skip list is not queued by its own save.
    cloud().syncDiagrams();
    settle();
    EXPECT_TRUE(cloud().syncList().empty());
    // This device's own write, reported back, is skipped.
    const size_t cached = kivDiagramm::diagrammCache().size();
    cloud().checkAndUpdateFromURL(document(guid));
    EXPECT_EQ(kivDiagramm::diagrammCache().size(), cached);
    EXPECT_EQ(diagramByGUID(guid), inside);
}

TEST_F(CloudSyncTest, AFolderThatStopsSharingTakesItsDocumentsOut) {
    enableCloud();
    auto folder = makeSharedFolder("Team", 2);
    auto first = folder->drillDown();
    auto second = folder->addVersion();
    ASSERT_TRUE(second);
    saveAll();
    const std::string firstDocument = document(first->kivGUID());
    const std::string secondDocument = document(second->diagramm()->kivGUID());
    ASSERT_TRUE(platform::FileManager::fileExists(firstDocument));
    ASSERT_TRUE(platform::FileManager::fileExists(secondDocument));

    // Deleting a version takes its document out; turning sharing off, all the others.
    folder->deleteVersion(second);
    settle();
    EXPECT_FALSE(platform::FileManager::fileExists(secondDocument));
    folder->setSyncMode(0);
    settle();
    EXPECT_FALSE(platform::FileManager::fileExists(firstDocument));
    // Sharing again writes them again.
    folder->setSyncMode(1);
    saveAll();
    EXPECT_TRUE(platform::FileManager::fileExists(firstDocument));
}

// ---- two installations ----

TEST_F(CloudSyncTest, SecondStoreGathersTheSharedFolderAndItsDiagram) {
    enableCloud();
    auto folder = makeSharedFolder("Team", 2);
    const auto folderGUID = folder->kivGUID();
    const auto guid = folder->drillDown()->kivGUID();

    switchToSecondStore();
    enableCloud();
    auto root = delegate->rootDiagramm();
    auto arrived = std::dynamic_pointer_cast<kivFolder>(root->objectByGUID(*folderGUID));
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->syncMode(), 2);
    EXPECT_EQ(arrived->name(), "Team");
    ASSERT_TRUE(arrived->drillDown());
    EXPECT_EQ(arrived->drillDown()->kivGUID(), guid);
    EXPECT_EQ(objectNames(arrived->drillDown()), std::vector<std::string>{"Task 1"});
    // The merge queued nothing for upload.
    EXPECT_TRUE(cloud().syncList().empty());
    // Stored, not only in memory.
    kivDiagramm::saveDiagramms();
    kivDiagramm::releaseDiagramms();
    EXPECT_EQ(objectNames(diagramByGUID(guid)), std::vector<std::string>{"Task 1"});
}

TEST_F(CloudSyncTest, ADocumentWithoutFolderWaitsInAPlaceholderUntilTheCatalogArrives) {
    enableCloud();
    auto folder = makeSharedFolder("Team", 2);
    const auto folderGUID = folder->kivGUID();
    const auto guid = folder->drillDown()->kivGUID();

    // The diagram's document arrives before the catalog.
    const std::string catalog = document(std::string(SystemGUIDDesktop));
    const std::string aside = (plenvio_test::home() / "catalog.fpvn").string();
    ASSERT_TRUE(platform::FileManager::moveItem(catalog, aside));
    switchToSecondStore();
    enableCloud();
    auto placeholders = delegate->sharedFolderDiagramm();
    ASSERT_TRUE(placeholders);
    ASSERT_EQ(placeholders->kivObjects().size(), 1u);
    auto placeholder = std::dynamic_pointer_cast<kivFolder>(placeholders->kivObjects().front());
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->name(), "Team");
    ASSERT_TRUE(placeholder->drillDown());
    EXPECT_EQ(placeholder->drillDown()->kivGUID(), guid);

    // The first store's catalog arrives (in place of the one this store wrote meanwhile).
    if (platform::FileManager::fileExists(catalog)) {
        ASSERT_TRUE(platform::FileManager::removeItem(catalog));
    }
    ASSERT_TRUE(platform::FileManager::moveItem(aside, catalog));
    cloud().updateFolderFrom(catalog);
    EXPECT_TRUE(placeholders->kivObjects().empty());
    auto real = std::dynamic_pointer_cast<kivFolder>(delegate->rootDiagramm()->objectByGUID(*folderGUID));
    ASSERT_TRUE(real);
    ASSERT_TRUE(real->drillDown());
    EXPECT_EQ(real->drillDown()->kivGUID(), guid);
    EXPECT_EQ(objectNames(real->drillDown()), std::vector<std::string>{"Task 1"});
}

// The diagram's record in a document carrying another type (one byte: its 1 made 100) is
// read as the diagram it is, and merged.
TEST_F(CloudSyncTest, ADiagramRecordOfAnotherTypeIsMergedAsADiagram) {
    std::string doc;
    const std::vector<uint8_t> good = sharedDiagramDocumentAlone(doc);
    ASSERT_TRUE(platform::AtomicFile::write(doc, exchangetest::withOneMadeHundred(good)));

    switchToSecondStore();
    enableCloud();
    ASSERT_EQ(delegate->sharedFolderDiagramm()->kivObjects().size(), 1u);
    auto placeholder = std::dynamic_pointer_cast<kivFolder>(delegate->sharedFolderDiagramm()->kivObjects().front());
    ASSERT_TRUE(placeholder && placeholder->drillDown());
    EXPECT_EQ(placeholder->drillDown()->kivType(), ObjectTypeDiagram);
    EXPECT_EQ(objectNames(placeholder->drillDown()), std::vector<std::string>{"Task 1"});
}

// A document that cannot be read is left where it is and reported once. Nothing of it is
// written, and neither a later notice nor a later launch reads the same bytes again; once the
// document has changed it is read anew.
TEST_F(CloudSyncTest, AnUnreadableDocumentIsSetAsideAndReportedOnce) {
    std::string doc;
    const std::vector<uint8_t> good = sharedDiagramDocumentAlone(doc);
    // The task's type 101 (a data process) made 99, a code of no class.
    std::vector<uint8_t> damaged = good;
    const auto at = exchangetest::oneByteIntegerObject(damaged, ObjectTypeDataProcess);
    ASSERT_TRUE(at);
    damaged[*at + 1] = 99;
    ASSERT_TRUE(platform::AtomicFile::write(doc, damaged));

    auto setAsideReports = [&] {
        return std::count_if(delegate->reportedErrors().begin(), delegate->reportedErrors().end(),
                             [](const std::string& e) { return e.find("cannot be read") != std::string::npos; });
    };
    switchToSecondStore();
    const std::string before = exchangetest::storeFingerprint(*delegate);
    platform::log::Capture log;
    enableCloud();
    EXPECT_EQ(exchangetest::storeFingerprint(*delegate), before);
    ASSERT_TRUE(delegate->sharedFolderDiagramm());
    EXPECT_TRUE(delegate->sharedFolderDiagramm()->kivObjects().empty());
    // It may be half-written: nothing is said until it has stood still.
    EXPECT_EQ(setAsideReports(), 0);
    platform::RunLoop::main().advance(5);
    settle();
    EXPECT_EQ(setAsideReports(), 0);
    platform::RunLoop::main().advance(5);
    settle();
    EXPECT_EQ(setAsideReports(), 1);
    std::vector<std::string> warnings;
    for (const auto& e : log.entries())
        if (e.level >= platform::log::Level::Warning) warnings.push_back(e.message);
    EXPECT_EQ(warnings.size(), 1u) << "said once in the log: " << testing::PrintToString(warnings);
    EXPECT_EQ(*platform::FileManager::contents(doc).value, damaged);

    // A change notice for the same bytes, then a later launch: neither reads it again.
    cloud().updateFolderFrom(doc);
    EXPECT_EQ(setAsideReports(), 1);
    kivDiagramm::saveDiagramms();
    const std::string settled = exchangetest::storeFingerprint(*delegate);
    delegate.reset();
    platform::resetProcessState();
    launch();
    enableCloud();
    EXPECT_EQ(setAsideReports(), 0);
    EXPECT_EQ(exchangetest::storeFingerprint(*delegate), settled);

    // The other side writes the document again: it is read.
    ASSERT_TRUE(platform::AtomicFile::write(doc, good));
    cloud().updateFolderFrom(doc);
    ASSERT_EQ(delegate->sharedFolderDiagramm()->kivObjects().size(), 1u);
    auto placeholder = std::dynamic_pointer_cast<kivFolder>(delegate->sharedFolderDiagramm()->kivObjects().front());
    ASSERT_TRUE(placeholder && placeholder->drillDown());
    EXPECT_EQ(objectNames(placeholder->drillDown()), std::vector<std::string>{"Task 1"});
}

TEST_F(CloudSyncTest, VersionsFromBothSidesMergeWithoutDuplicatesAndArePruned) {
    enableCloud();
    auto folder = makeSharedFolder("Team", 2);
    const auto guid = folder->drillDown()->kivGUID();
    // Three states of the diagram on this side, each document kept aside.
    std::vector<std::string> copies;
    for (int i = 0; i < 3; ++i) {
        platform::Clock::set(coretest::kNow + 10 * (i + 1));
        auto inside = folder->drillDown();
        inside->kivObjects().front()->setName("State " + std::to_string(i));
        inside->objectChanged();
        saveAll();
        std::string copy = (plenvio_test::home() / ("state" + std::to_string(i) + ".fpvn")).string();
        ASSERT_TRUE(platform::FileManager::copyItem(document(guid), copy));
        copies.push_back(copy);
    }

    switchToSecondStore();
    platform::Clock::set(coretest::kNow + 1000);
    enableCloud();
    // The second side gathered the last state; its own edit is newer than all of them.
    auto mine = diagramByGUID(guid);
    ASSERT_TRUE(mine);
    mine->kivObjects().front()->setName("Mine");
    mine->objectChanged();
    saveAll();
    auto here = std::dynamic_pointer_cast<kivFolder>(mine->parent());
    ASSERT_TRUE(here);
    EXPECT_EQ(objectNames(here->drillDown()), std::vector<std::string>{"Mine"});

    auto cloudVersions = [&] {
        std::vector<std::string> names;
        if (!here->versions()) return names;
        for (const auto& v : *here->versions())
            if (kivCloudCoordinator::isCloudVersion(v)) names.push_back(objectNames(v->diagramm()).at(0));
        return names;
    };
    // Each older state arrives as a cloud version beside the newer local copy; arriving
    // again, it adds nothing. The last state was merged already (it is what "Mine" was made
    // from): it adds nothing either.
    EXPECT_TRUE(cloudVersions().empty());
    for (const auto& copy : copies) cloud().updateFolderFrom(copy);
    EXPECT_EQ(cloudVersions(), (std::vector<std::string>{"State 0", "State 1"}));
    for (const auto& copy : copies) cloud().updateFolderFrom(copy);
    EXPECT_EQ(cloudVersions(), (std::vector<std::string>{"State 0", "State 1"}));
    EXPECT_EQ(objectNames(here->drillDown()), std::vector<std::string>{"Mine"});

    // A lower limit keeps the newest cloud versions.
    cloud().setVersionsCount(1);
    cloud().removeOldCloudVersions(here);
    EXPECT_EQ(cloudVersions(), (std::vector<std::string>{"State 1"}));
}

// A conflict copy of this installation's own earlier write holds nothing new: it is found
// merged already (the ledger) and removed. (Conflict copies of the other side's work are in
// CloudTwoSidesTest.)
TEST_F(CloudSyncTest, AConflictCopyOfOwnEarlierWriteIsRemovedAndAddsNothing) {
    enableCloud();
    auto folder = makeSharedFolder("Team", 2);
    const auto guid = folder->drillDown()->kivGUID();
    const std::string older = (plenvio_test::home() / "older.fpvn").string();
    ASSERT_TRUE(platform::FileManager::copyItem(document(guid), older));
    platform::Clock::set(coretest::kNow + 60);
    folder->drillDown()->kivObjects().front()->setName("Newer");
    folder->drillDown()->objectChanged();
    saveAll();

    // A sync tool leaves the other side's older copy beside the document (written under a
    // hidden name and renamed into place, as sync tools do).
    const std::string conflict =
        (fs::path(shared_) / "Documents" / (*guid + ".sync-conflict-20261214-101010-PEER.fpvn")).string();
    const std::string hidden = (fs::path(shared_) / "Documents" / ".incoming.tmp").string();
    ASSERT_TRUE(platform::FileManager::copyItem(older, hidden));
    ASSERT_TRUE(platform::FileManager::moveItem(hidden, conflict));
    EXPECT_TRUE(runUntilDone([&] { return !platform::FileManager::fileExists(conflict); }));
    EXPECT_EQ(objectNames(folder->drillDown()), std::vector<std::string>{"Newer"});
    EXPECT_FALSE(folder->versions());
}

TEST_F(CloudSyncTest, SwitchedOffTheCloudMergesNothing) {
    enableCloud();
    auto folder = makeSharedFolder("Team", 2);
    const auto guid = folder->drillDown()->kivGUID();
    platform::Clock::set(coretest::kNow + 60);
    folder->drillDown()->kivObjects().front()->setName("Newer");
    folder->drillDown()->objectChanged();
    saveAll();
    const std::string newer = (plenvio_test::home() / "newer.fpvn").string();
    ASSERT_TRUE(platform::FileManager::copyItem(document(guid), newer));

    switchToSecondStore();
    platform::Clock::set(coretest::kNow);
    // The second store has the first state only.
    enableCloud();
    auto mine = diagramByGUID(guid);
    ASSERT_TRUE(mine);
    EXPECT_EQ(objectNames(mine), std::vector<std::string>{"Newer"});
    mine->kivObjects().front()->setName("Local");
    mine->objectChanged();
    mine->setObjectTimestamp(coretest::kNow);
    saveAll();

    cloud().setIsCloudEnabled(false);
    // Neither a reported change nor a merge under way changes the model.
    ASSERT_TRUE(platform::FileManager::removeItem(document(guid)));
    ASSERT_TRUE(platform::FileManager::copyItem(newer, document(guid)));
    cloud().checkAndUpdateFromURL(document(guid));
    cloud().updateFolderFrom(document(guid));
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(objectNames(diagramByGUID(guid)), std::vector<std::string>{"Local"});
}

// A side comes back online while a job holds the model, a newer state of its folder in the
// container and an edit of its own made offline: the merge of the newer state runs before the
// start's upload, so its own state goes up as a version and never over the newer document.
TEST_F(CloudSyncTest, AStartAfterAJobMergesBeforeItUploads) {
    enableCloud();
    auto folder = makeSharedFolder("Team", 2);
    const auto guid = folder->drillDown()->kivGUID();
    const std::string first = (plenvio_test::home() / "first.fpvn").string();
    const std::string newer = (plenvio_test::home() / "newer.fpvn").string();
    ASSERT_TRUE(platform::FileManager::copyItem(document(guid), first));
    // Two more states here: the newer one has seen more than the other side will hold.
    for (const char* name : {"Interim", "Newer"}) {
        folder->drillDown()->kivObjects().front()->setName(name);
        folder->drillDown()->objectChanged();
        saveAll();
    }
    ASSERT_TRUE(platform::FileManager::copyItem(document(guid), newer));
    ASSERT_TRUE(platform::FileManager::removeItem(document(guid)));
    ASSERT_TRUE(platform::FileManager::copyItem(first, document(guid)));

    switchToSecondStore();
    enableCloud();
    auto mine = diagramByGUID(guid);
    ASSERT_TRUE(mine);
    ASSERT_EQ(objectNames(mine), std::vector<std::string>{"Task 1"});
    cloud().setIsCloudEnabled(false);
    mine->kivObjects().front()->setName("Offline");
    mine->objectChanged();
    saveAll();
    ASSERT_TRUE(platform::FileManager::removeItem(document(guid)));
    ASSERT_TRUE(platform::FileManager::copyItem(newer, document(guid)));

    std::atomic<bool> started{false}, done{false};
    platform::Jobs::shared().submit([&] {
        started = true;
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cloud().setIsCloudEnabled(true);
    settle();
    done = true;
    platform::Jobs::shared().waitForJob();
    settle();
    platform::RunLoop::main().advance(1);
    settle();

    EXPECT_TRUE(platform::FileManager::contents(document(guid)).value == platform::FileManager::contents(newer).value)
        << "the newer state stays in the container";
    auto here = std::dynamic_pointer_cast<kivFolder>(diagramByGUID(guid)->parent());
    ASSERT_TRUE(here);
    EXPECT_EQ(objectNames(here->drillDown()), std::vector<std::string>{"Newer"});
    ASSERT_TRUE(here->versions());
    std::vector<std::string> kept;
    for (const auto& v : *here->versions())
        if (v->isLocalVersion()) kept.push_back(objectNames(v->diagramm()).at(0));
    EXPECT_EQ(kept, std::vector<std::string>{"Offline"}) << "the offline edit is kept as this side's version";
}

// A running side whose document another side took out (its folder deleted or no longer shared
// there) stops sharing the folder once the document has stayed away, keeps everything in it and
// says so; a document gone only for a moment (a sync tool replacing the file) changes nothing.
TEST_F(CloudSyncTest, AFolderWhoseDocumentIsTakenOutElsewhereStopsSharingAndKeepsItsContent) {
    auto container = platform::services::FolderCloudContainer::make(shared_);
    enableCloud(container);
    auto folder = makeSharedFolder("Team", 2);
    const std::string path = document(folder->drillDown()->kivGUID());
    const auto bytes = platform::FileManager::contents(path);
    ASSERT_TRUE(bytes);
    auto pass = [&](double seconds) {
        container->flushChanges();
        settle();
        platform::RunLoop::main().advance(seconds);
        settle();
    };
    ASSERT_TRUE(platform::FileManager::removeItem(path));
    pass(2);
    ASSERT_TRUE(platform::AtomicFile::write(path, *bytes.value));
    pass(kStandStillSeconds);
    EXPECT_EQ(folder->syncMode(), SyncModeVersion) << "back within the interval: still shared";
    EXPECT_TRUE(delegate->reportedErrors().empty());

    ASSERT_TRUE(platform::FileManager::removeItem(path));
    pass(kStandStillSeconds);
    EXPECT_EQ(folder->syncMode(), SyncModeNone);
    EXPECT_EQ(objectNames(folder->drillDown()), std::vector<std::string>{"Task 1"});
    EXPECT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_FALSE(platform::FileManager::fileExists(path)) << "and it is not written again";
}

// The cloud switched off while the worker reads a reported document: the read uses the
// container it was handed, never the presenter's, which the switch-off lets go at that moment
// (run under ThreadSanitizer by `make test-threads`). Nothing of the read is merged.
TEST_F(CloudSyncTest, SwitchingOffWhileADocumentIsReadLetsTheReadEndOnItsOwnContainer) {
    enableCloud();
    auto folder = makeSharedFolder("Team", 2);
    const auto guid = folder->drillDown()->kivGUID();
    for (int round = 0; round < 5; ++round) {
        cloud().checkAndUpdateFromURL(document(guid));
        cloud().setIsCloudEnabled(false);
        cloud().waitForCloudQueue();
        platform::RunLoop::main().runUntilIdle();
        cloud().setIsCloudEnabled(true);
        settle();
        ASSERT_EQ(cloud().status(), kivCloudCoordinator::StatusActive);
    }
    EXPECT_EQ(objectNames(diagramByGUID(guid)), std::vector<std::string>{"Task 1"});
}

TEST_F(CloudSyncTest, AFailedWriteIsWrittenAgainOnceTheFolderTakesWrites) {
    auto container = ReadOnlyCloud::make(shared_);
    enableCloud(container);
    container->readOnly = true;
    auto folder = makeSharedFolder("Team", 2);
    const auto guid = folder->drillDown()->kivGUID();
    EXPECT_FALSE(platform::FileManager::fileExists(document(guid)));
    auto queued = cloud().syncList();
    EXPECT_NE(std::find(queued.begin(), queued.end(), folder->drillDown()), queued.end());
    // Told once, in plain words, with what is kept.
    const auto& reports = delegate->reportedErrors();
    EXPECT_EQ(std::count(reports.begin(), reports.end(),
                         "The diagram \"" + folder->drillDown()->name().value_or("") +
                             "\" could not be written to the cloud folder: the folder is read-only. It is kept here, and "
                             "the next save writes it again."),
              1)
        << (reports.empty() ? "" : reports.back());

    container->readOnly = false;
    saveAll();
    EXPECT_TRUE(platform::FileManager::fileExists(document(guid)));
    EXPECT_TRUE(cloud().syncList().empty());
}

TEST_F(CloudSyncTest, ANewerDocumentReplacesTheDiagramAndTellsTheScreensWhichReplacesWhat) {
    enableCloud();
    auto folder = makeSharedFolder("Team", 2);
    auto inside = folder->drillDown();
    const auto guid = inside->kivGUID();
    auto below = nest(inside->kivObjects().front());
    below->setName("Steps");
    addObject(below, ObjectTypeDataProcess, "Step", {100, 100, 150, 120});
    below->objectChanged();
    inside->objectChanged();
    saveAll();
    const std::string first = (plenvio_test::home() / "first.fpvn").string();
    ASSERT_TRUE(platform::FileManager::copyItem(document(guid), first));
    platform::Clock::set(coretest::kNow + 60);
    inside->kivObjects().front()->setName("Task 1 renamed");
    inside->objectChanged();
    saveAll();
    const std::string second = (plenvio_test::home() / "second.fpvn").string();
    ASSERT_TRUE(platform::FileManager::copyItem(document(guid), second));
    // The other side has seen the first state only.
    ASSERT_TRUE(platform::FileManager::removeItem(document(guid)));
    ASSERT_TRUE(platform::FileManager::copyItem(first, document(guid)));

    switchToSecondStore();
    enableCloud();
    auto old = diagramByGUID(guid);
    ASSERT_TRUE(old);
    ASSERT_TRUE(old->kivObjects().front()->drillDown());
    const uint64_t oldTop = old->kivID();
    const uint64_t oldNested = old->kivObjects().front()->drillDown()->kivID();
    std::map<std::string, std::shared_ptr<kivDiagramm>> replaced;
    platform::NotificationCenter::defaultCenter().addObserver(
        DiagramReplacedNotification, nullptr,
        [&](const platform::Notification& n) {
            for (const auto& [key, value] : *n.userInfo)
                replaced[key] = std::any_cast<std::shared_ptr<kivDiagramm>>(value);
        },
        this);

    cloud().updateFolderFrom(second);
    platform::RunLoop::main().runUntilIdle();
    auto now = diagramByGUID(guid);
    ASSERT_TRUE(now);
    EXPECT_EQ(objectNames(now), std::vector<std::string>{"Task 1 renamed"});
    auto here = std::dynamic_pointer_cast<kivFolder>(now->parent());
    ASSERT_TRUE(here);
    EXPECT_EQ(here->drillDown(), now);
    // The top diagram and the nested one each switch to their counterpart.
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_EQ(replaced[std::to_string(oldTop)], now);
    ASSERT_TRUE(replaced[std::to_string(oldNested)]);
    EXPECT_EQ(replaced[std::to_string(oldNested)]->name(), "Steps");
    EXPECT_EQ(objectNames(replaced[std::to_string(oldNested)]), std::vector<std::string>{"Step"});
    // The old diagram's rows are gone: one diagram with the GUID, read back from the store.
    kivDiagramm::saveDiagramms();
    kivDiagramm::releaseDiagramms();
    EXPECT_EQ(objectNames(diagramByGUID(guid)), std::vector<std::string>{"Task 1 renamed"});
    EXPECT_FALSE(kivDiagramm::loadByID(oldTop));
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

// ---- a bounded fuzz run of the merge ----

// Cloud documents mutated with a fixed seed (truncations, runs of bytes overwritten, byte
// flips), merged one after another into a store with the cloud on, inside the normal suite
// under the sanitizers. Every merge ends, and the main loop gets quiet after it. Among the
// seeds: a document whose 1 was made 100 (the diagram's type among them) and one whose
// triggers wait on a delay before their start and on a delay of 1e30 working days.
TEST_F(CloudSyncTest, MutatedDocumentsMergeOrAreSetAsideAndTheLoopGetsQuiet) {
    std::string doc;
    const std::vector<uint8_t> good = sharedDiagramDocumentAlone(doc);
    ASSERT_FALSE(good.empty());
    // The triggers' document: a folder of its own, its triggers running, their delays damaged
    // in memory just before the document is written.
    auto triggers = makeSharedFolder("Triggers", 2);
    auto inside = triggers->drillDown();
    auto before = std::dynamic_pointer_cast<kivTrigger>(addObject(inside, ObjectTypeTrigger, "Before", {300, 100, 150, 120}));
    auto endless = std::dynamic_pointer_cast<kivTrigger>(addObject(inside, ObjectTypeTrigger, "Endless", {500, 100, 150, 120}));
    ASSERT_TRUE(before && endless);
    endless->setCalendar(kivCalendar::create());
    for (const auto& t : {before, endless}) {
        t->setTriggerType(TriggerTypeDelay);
        t->runOn(platform::Clock::now(), kivTiming::kReal, std::nullopt);
    }
    kivTriggerWatch::sharedWatch().removeTrigger(before);
    kivTriggerWatch::sharedWatch().removeTrigger(endless);
    before->setObjectPeriodLenght(-5);
    endless->setObjectPeriodLenght(1e30f);
    const std::vector<std::vector<uint8_t>> seeds = {good, exchangetest::withOneMadeHundred(good),
                                                     DiagramFile::makeData(*inside, 2)};
    const char* names[] = {"valid.fpvn", "type-one-made-hundred.fpvn", "damaged-triggers.fpvn"};
    for (size_t i = 0; i < seeds.size(); ++i) exchangetest::keepFuzzSeed("CloudMergeFuzzer", names[i], seeds[i]);

    switchToSecondStore();
    enableCloud();
    constexpr uint32_t kSeed = 20261215;
    constexpr int kRounds = 150;
    std::mt19937 rng(kSeed);
    for (int round = 0; round < kRounds; ++round) {
        std::vector<uint8_t> m = seeds[round % seeds.size()];
        switch (rng() % 4) {
            case 0: m.resize(rng() % m.size()); break;
            case 1: {
                const size_t at = rng() % m.size();
                for (size_t i = at; i < std::min(m.size(), at + 1 + rng() % 16); ++i) m[i] = static_cast<uint8_t>(rng());
                break;
            }
            case 2: break;  // the seed itself
            default: {
                const int flips = 1 + static_cast<int>(rng() % 6);
                for (int k = 0; k < flips; ++k) m[rng() % m.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
            }
        }
        cloud().updateFolderFrom(doc, m);
        int turns = 0;
        while (turns < 100 && platform::RunLoop::main().runOnce()) ++turns;
        ASSERT_LT(turns, 100) << "round " << round << ": the main loop never got quiet";
        ASSERT_EQ(fuzzstore::indexProblems(), "") << "round " << round;
    }
}

// The coverage-guided fuzzer's own merge of an input (tests/fuzz/CloudMergeInput.h): the cloud
// comes on over the store's folder and a valid document is merged. The target once aborted at
// its first input (it never made that folder), so it had never fuzzed.
TEST_F(CloudSyncTest, TheCloudMergeFuzzTargetMerges) {
    std::string doc;
    const std::vector<uint8_t> good = sharedDiagramDocumentAlone(doc);
    ASSERT_FALSE(good.empty());
    const std::string guid = fs::path(doc).stem().string();
    fuzzstore::Store store;
    store.next();  // launched (a reset of the process) before the log is caught
    platform::log::Capture capture;
    ASSERT_TRUE(fuzzcloud::mergeOne(store, good.data(), good.size()));
    EXPECT_TRUE(capture.contains("Merging ")) << "not merged";
    EXPECT_EQ(objectNames(diagramByGUID(guid)), std::vector<std::string>{"Task 1"});
}

// ---- the end of a process ----

// A program that returns from main with the cloud on ends cleanly: the coordinator, a static,
// unregisters from the container it registered with, whatever the order the statics end in.
TEST(CloudAtExit, AProgramReturningFromMainWithTheCloudOnExitsCleanly) {
    const auto errors = plenvio_test::home() / "at-exit.log";
    const int code = plenvio_test::runProgram(plenvio_test::besideTests(PLENVIO_CLOUD_AT_EXIT_BIN), {}, {}, errors);
    std::ifstream in(errors);
    EXPECT_EQ(code, 0) << std::string(std::istreambuf_iterator<char>(in), {});
}

// ---- two processes ----

// The other installation, run by EditOnOneSideAppearsOnTheOtherThroughTheWatch in a process
// of its own: it gathers the shared folder and edits the shared diagram.
TEST_F(CloudSyncTest, DISABLED_PeerEditsTheSharedDiagram) {
    const char* folder = std::getenv(kPeerFolderEnv);
    const char* guid = std::getenv(kPeerGUIDEnv);
    ASSERT_TRUE(folder && guid);
    platform::Clock::set(coretest::kNow + 3600);
    enableCloud(platform::services::FolderCloudContainer::make(folder));
    auto d = diagramByGUID(std::string(guid));
    ASSERT_TRUE(d);
    ASSERT_EQ(objectNames(d), std::vector<std::string>{"Task 1"});
    d->kivObjects().front()->setName("Task 1 edited");
    d->objectChanged();
    saveAll();
}

TEST_F(CloudSyncTest, EditOnOneSideAppearsOnTheOtherThroughTheWatch) {
    enableCloud();
    auto folder = makeSharedFolder("Team", 2);
    const auto guid = folder->drillDown()->kivGUID();
    std::vector<std::string> replaced;
    platform::NotificationCenter::defaultCenter().addObserver(
        DiagramReplacedNotification, nullptr,
        [&](const platform::Notification& n) {
            if (n.userInfo)
                for (const auto& [key, value] : *n.userInfo) replaced.push_back(key);
        },
        this);
    const std::string oldID = std::to_string(folder->drillDown()->kivID());

    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const auto errors = plenvio_test::home() / "peer.log";
    const int code = plenvio_test::runProgram(
        self, {"--gtest_also_run_disabled_tests", "--gtest_filter=CloudSyncTest.DISABLED_PeerEditsTheSharedDiagram"},
        {std::string(kPeerFolderEnv) + "=" + shared_, std::string(kPeerGUIDEnv) + "=" + *guid, "GTEST_TOTAL_SHARDS=1",
         "GTEST_SHARD_INDEX=0"},
        errors);
    ASSERT_EQ(code, 0) << "the peer failed; see " << errors;

    ASSERT_TRUE(runUntilDone([&] { return objectNames(folder->drillDown()) == std::vector<std::string>{"Task 1 edited"}; }));
    EXPECT_EQ(folder->drillDown()->kivGUID(), guid);
    EXPECT_NE(std::find(replaced.begin(), replaced.end(), oldID), replaced.end());
    // Replaced, not added: no version, one diagram with the GUID.
    EXPECT_FALSE(folder->versions());
    kivDiagramm::saveDiagramms();
    kivDiagramm::releaseDiagramms();
    EXPECT_EQ(objectNames(diagramByGUID(guid)), std::vector<std::string>{"Task 1 edited"});
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

}  // namespace cloudsynctest

namespace cloudsynctest {

bool runSQL(platform::Database& db, const std::string& sql) {
    auto st = db.prepare(sql);
    return st && st.step().isDone();
}

int64_t scalarOf(platform::Database& db, const std::string& sql) {
    auto st = db.prepare(sql);
    return st && st.step().isRow() ? st.columnInt64(0) : -1;
}

// A store left with a folder naming a diagram row that no longer exists (while the diagram
// names the folder as its parent) shows the folder empty on every start: the start mends it.
TEST_F(CloudSyncTest, AFolderNamingAMissingDiagramIsMendedAtLaunch) {
    auto folder = makeSharedFolder("Team", 0);
    const uint64_t folderID = folder->kivID(), diagramID = folder->drillDown()->kivID();
    const std::string ids = std::to_string(folderID);
    kivDiagramm::saveDiagramms();
    // The broken store: the folder names a missing row, and its drill-down GUID is stale too.
    ASSERT_TRUE(runSQL(delegate->database(), "UPDATE kiv_object SET drilldown_id=987654, string_a='gone' WHERE object_id=" + ids));
    platform::resetProcessState();
    launch();
    EXPECT_EQ(scalarOf(delegate->database(), "SELECT drilldown_id FROM kiv_object WHERE object_id=" + ids),
              static_cast<int64_t>(diagramID));
    auto mended = std::dynamic_pointer_cast<kivFolder>(kivObject::objectByID(folderID));
    ASSERT_TRUE(mended);
    ASSERT_TRUE(mended->drillDown());
    EXPECT_EQ(mended->drillDown()->kivID(), diagramID);
    EXPECT_EQ(objectNames(mended->drillDown()), std::vector<std::string>{"Task 1"});
    // A folder that names nothing held by it keeps no identifier rather than a wrong one.
    ASSERT_TRUE(runSQL(delegate->database(), "UPDATE kiv_object SET diagramm_id=0 WHERE object_id=" + std::to_string(diagramID)));
    ASSERT_TRUE(runSQL(delegate->database(), "UPDATE kiv_object SET drilldown_id=987654 WHERE object_id=" + ids));
    platform::resetProcessState();
    launch();
    EXPECT_EQ(scalarOf(delegate->database(), "SELECT drilldown_id FROM kiv_object WHERE object_id=" + ids), 0);
}

// A version's diagram stored with the GUID of the folder's current diagram (as an earlier
// fault left stores) is never taken for the local copy, though its row comes first.
TEST_F(CloudSyncTest, AVersionSharingTheCurrentGUIDIsNotTakenForTheLocalCopy) {
    auto folder = makeSharedFolder("Team", 2);
    auto older = folder->drillDown();
    ASSERT_TRUE(folder->addVersion());
    folder->moveVersionFrom(1, 0);  // the copy (a later row) becomes the current diagram
    saveAll();
    auto current = folder->drillDown();
    ASSERT_NE(current, older);
    ASSERT_LT(older->kivID(), current->kivID());
    ASSERT_TRUE(runSQL(delegate->database(), "UPDATE kiv_object SET object_guid='" + *current->kivGUID() +
                                                 "' WHERE object_id=" + std::to_string(older->kivID())));
    EXPECT_EQ(kivObject::kivIDbyObjectGID(current->kivGUID()), older->kivID()) << "the plain look-up finds the version";
    EXPECT_EQ(cloudlocalcopy::localCopyOf(current->kivGUID()), current);
}

}  // namespace cloudsynctest
