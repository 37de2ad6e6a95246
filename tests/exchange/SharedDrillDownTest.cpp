// Folders that share their drill-downs: two folders a level drilling into one diagram, forty
// levels deep. The archive is a few kilobytes, but a walk that follows every folder meets the
// bottom 2^40 times: the import, the cloud merge and every walk over such a tree hung. Now an
// archive gives each diagram to the first object that names it (as the exchange file's reader
// does), and every walk takes each diagram once, so the store's own sharing (several folders
// showing one diagram) costs nothing either.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/kivDiagramm.h"
#include "exchange/DiagramFile.h"
#include "exchange/kivCloudCoordinator.h"
#include "objects/kivFolder.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/common/SharedDrillDowns.h"
#include "tests/common/TestHome.h"
#include "tests/common/Watchdog.h"
#include "tests/exchange/ExchangeTestSupport.h"
#include "tests/exchange/FolderCloud.h"

namespace shareddrilldowntest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kLevels = 40;

class SharedDrillDownTest : public exchangetest::ExchangeTest {
protected:
    std::string writeArchive(int levels) {
        const fs::path path = plenvio_test::home() / "shared.pvd";
        plenvio_test::writeSharedLevelsArchive(path, levels);
        return path.string();
    }

    // Down the first folder of each level: the diagrams met, and whether each level's second
    // folder holds nothing (neither a diagram nor the GUID of one).
    struct Chain {
        int diagrams = 0;
        bool secondsEmpty = true;
        std::shared_ptr<kivDiagramm> bottom;
    };
    static Chain chainBelow(std::shared_ptr<kivDiagramm> d) {
        Chain chain;
        while (d) {
            ++chain.diagrams;
            chain.bottom = d;
            const auto& members = d->kivObjects();
            if (members.size() != 2 || members[0]->kivType() != ObjectTypeFolder) break;
            auto second = std::static_pointer_cast<kivFolder>(members[1]);
            chain.secondsEmpty &= !second->haveDrillDown() && !second->kivDrillDownGUID();
            d = members[0]->drillDown();
        }
        return chain;
    }
};

TEST_F(SharedDrillDownTest, AnArchiveGivesASharedDiagramToItsFirstFolderAndImportsAtOnce) {
    const std::string path = writeArchive(kLevels);
    EXPECT_LT(fs::file_size(path), 64u * 1024);
    uint64_t id = 0;
    {
        plenvio_test::Watchdog watchdog("importing forty levels of shared drill-downs", 30s);
        id = DiagramFile::importFile(path);
    }
    ASSERT_NE(id, 0u) << (delegate->reportedErrors().empty() ? "" : delegate->reportedErrors().back());
    auto folder = delegate->importFolderDiagramm()->kivObjects().back();
    ASSERT_TRUE(folder->drillDown());
    const Chain chain = chainBelow(folder->drillDown());
    EXPECT_EQ(chain.diagrams, kLevels + 1);
    EXPECT_TRUE(chain.secondsEmpty);
    ASSERT_EQ(chain.bottom->kivObjects().size(), 1u);
    EXPECT_EQ(chain.bottom->kivObjects().front()->name(), plenvio_test::kSharedBottomTask);

    // Stored so, and read back so.
    kivDiagramm::saveDiagramms();
    kivDiagramm::releaseDiagramms();
    auto reloaded = kivDiagramm::loadByID(id);
    ASSERT_TRUE(reloaded);
    const Chain again = chainBelow(reloaded);
    EXPECT_EQ(again.diagrams, kLevels + 1);
    EXPECT_TRUE(again.secondsEmpty);
}

TEST_F(SharedDrillDownTest, ACloudDocumentOfThatShapeIsMergedAtOnce) {
    const fs::path documents = exchangetest::enableFolderCloud(plenvio_test::home() / "cloud");
    auto& cloud = kivCloudCoordinator::coordinator();
    ASSERT_EQ(cloud.status(), kivCloudCoordinator::StatusActive);
    const auto bytes = plenvio_test::sharedLevelsArchive(kLevels);
    {
        plenvio_test::Watchdog watchdog("merging forty levels of shared drill-downs", 30s);
        cloud.updateFolderFrom((documents / "SHARED-LEVELS.fpvn").string(), bytes);
        platform::RunLoop::main().runUntilIdle();
    }
    cloud.setIsCloudEnabled(false);
    platform::RunLoop::main().runUntilIdle();
}

// The store's own sharing: several folders may show one diagram. Every walk over the tree
// meets it once (the bottom task is written once into an outline, where each path wrote it
// before), and the walks that take a tree apart or change it end at once at forty levels.
TEST_F(SharedDrillDownTest, EveryWalkMeetsADiagramThatFoldersShareOnce) {
    {
        plenvio_test::SharedLevels tree = plenvio_test::sharedLevels(12);
        const std::string outline = tree.top->OPMLString();
        size_t bottoms = 0;
        for (size_t at = outline.find(plenvio_test::kSharedBottomTask); at != std::string::npos;
             at = outline.find(plenvio_test::kSharedBottomTask, at + 1))
            ++bottoms;
        EXPECT_EQ(bottoms, 1u);
        // Each folder lists the diagram it shows; each diagram is walked once.
        std::vector<std::shared_ptr<kivDiagramm>> folderDiagrams;
        tree.top->addFolderDiagrammTo(folderDiagrams);
        EXPECT_EQ(folderDiagrams.size(), 2u * 12);
        tree.forget();
    }
    plenvio_test::SharedLevels tree = plenvio_test::sharedLevels(kLevels);
    auto top = tree.top;
    auto bottomTask = tree.diagrams.back()->kivObjects().front();
    const std::pair<const char*, std::function<void()>> walks[] = {
        {"outline", [&] { top->OPMLString(); }},
        {"calendars", [&] { top->usedCalendars(std::nullopt); }},
        {"work resources", [&] { top->usedWorkResources(std::nullopt); }},
        {"materials", [&] { top->usedMaterialResources(RecordSet<kivMaterialResource>{}); }},
        {"locations", [&] { top->usedLocations(std::nullopt); }},
        {"find by id", [&] { EXPECT_FALSE(top->hierarchyFindObject(987654321)); }},
        {"find by name", [&] { EXPECT_FALSE(top->findObjectByName("no such object")); }},
        {"find a copy", [&] { EXPECT_FALSE(top->hierarchyFindCopy(top)); }},
        {"link", [&] { top->hierarchyLinkObject(top); }},
        {"reassign", [&] { top->hierarchyReassign(); }},
        {"set a flag", [&] { top->hierarchySetFlag(0x80); }},
        {"active objects", [&] {
             kivDiagramm::ObjectList active;
             top->addActiveObjectsTo(active, true);
         }},
        {"list numbers", [&] { top->fixSortedInListOrder(true); }},
        {"material roll-up", [&] { top->composeDiagramMaterialUsages(); }},
        {"synchronised plan", [&] { top->setIsSyncPlan(false); }},
        {"save", [&] { top->hierarchySave(); }},
        {"identity reset", [&] {
             const uint64_t stored = bottomTask->kivID();
             ASSERT_NE(stored, 0u);
             top->clearIDFull(false);
             // Met twice, the reset would forget where the record came from.
             EXPECT_EQ(bottomTask->sourceObjectID(), static_cast<int64_t>(stored));
         }},
    };
    for (const auto& [what, walk] : walks) {
        SCOPED_TRACE(what);
        plenvio_test::Watchdog watchdog(std::string("the walk: ") + what, 20s);
        walk();
    }
    tree.forget();
}

// A quit while an import or a merge of such a file is under way: the job ends, the quit waits
// for nothing, and the file imports whole once the jobs run again.
TEST_F(SharedDrillDownTest, AQuitDuringTheImportEndsItPromptly) {
    const std::string path = writeArchive(kLevels);
    const size_t folders = delegate->importFolderDiagramm()->kivObjects().size();
    std::atomic<bool> started{false};
    platform::Jobs::shared().submit([&] {
        started = true;
        DiagramFile::importFile(path);
    });
    while (!started) std::this_thread::sleep_for(1ms);
    {
        plenvio_test::Watchdog watchdog("a shutdown during an import of shared drill-downs", 10s);
        platform::Jobs::shared().shutdown();
    }
    platform::RunLoop::main().runUntilIdle();
    EXPECT_LE(delegate->importFolderDiagramm()->kivObjects().size(), folders + 1);
}

}  // namespace shareddrilldowntest
