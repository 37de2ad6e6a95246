// Very large valid files: many links between the same two objects were each filed under their
// ends by a walk of all the others, and each checked their target by reading all of them; a
// file past the import's bound is refused before anything of it is decoded, while a diagram of
// ten thousand objects imports; a quit stops the reading of a large document wherever it is. The full sizes are timed in
// bench/LargeImportBench.cpp; here smaller files show the work as counts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/kivDiagramm.h"
#include "core/kivDiagrammStore.h"
#include "exchange/DiagramFile.h"
#include "exchange/DocumentLimits.h"
#include "exchange/kivCloudCoordinator.h"
#include "exchange/kivLntArchiver.h"
#include "execution/kivTiming.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/common/LargeDocuments.h"
#include "tests/common/SharedDrillDowns.h"
#include "tests/common/TestHome.h"
#include "tests/common/Watchdog.h"
#include "tests/exchange/ExchangeTestSupport.h"
#include "tests/exchange/FolderCloud.h"

namespace largeimporttest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using exchangetest::storeFingerprint;

constexpr int64_t kLinks = 20000;

class LargeImportTest : public exchangetest::ExchangeTest {
protected:
    size_t importedFolders() const { return delegate->importFolderDiagramm()->kivObjects().size(); }

    std::string lastError() const {
        return delegate->reportedErrors().empty() ? std::string() : delegate->reportedErrors().back();
    }

    // Makes the main loop's quit pending (as a signal does), so that the stop flag is up.
    static void askToQuit() { platform::RunLoop::main().quit(); }
    // Lets the pending quit go: a run() returns at once for it.
    static void forgetQuit() { platform::RunLoop::main().run(); }
};

// Twenty thousand links from one process to another: each found its place among its ends by
// its order, and the second process was checked twice (once started, once to find nothing
// changed), not once per link with every link read each time.
TEST_F(LargeImportTest, ManyLinksBetweenTwoObjectsAreIndexedAndRunOnce) {
    const fs::path path = plenvio_test::home() / "links.lnt";
    ASSERT_TRUE(plenvio_test::writeLntFile(path, 2, kLinks));
    const uint64_t checksBefore = kivDiagramm::objectChecks();
    uint64_t id = 0;
    {
        plenvio_test::Watchdog watchdog("importing twenty thousand links between two objects", 60s);
        id = DiagramFile::importFile(path.string());
    }
    ASSERT_NE(id, 0u) << lastError();
    auto root = kivDiagramm::loadByID(id);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->kivLinks().size(), static_cast<size_t>(kLinks));
    EXPECT_EQ(root->verifyIndexes(), "");
    const auto& members = root->kivObjects();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(root->linksFrom(members[0].get()).size(), static_cast<size_t>(kLinks));
    EXPECT_EQ(root->linksTo(members[1].get()).size(), static_cast<size_t>(kLinks));
    // The plan ran through: the second process starts where the first ends.
    auto first = members[0]->timing(kivTiming::kPlan), second = members[1]->timing(kivTiming::kPlan);
    ASSERT_TRUE(first && second && first->end() && second->start());
    EXPECT_GE(*second->start(), *first->end());
    EXPECT_LT(kivDiagramm::objectChecks() - checksBefore, 20u);
}

// A file with more objects and links than an import takes, over all its diagrams, is refused
// with a message that says so, before anything of it is decoded or merged, from either kind of
// file: here a million links between two objects, and a million and one records of links.
TEST_F(LargeImportTest, AFilePastTheBoundIsRefusedAndChangesNothing) {
    const int64_t bound = static_cast<int64_t>(documentlimits::kImportedRecords);
    const fs::path lnt = plenvio_test::home() / "links.lnt";
    const fs::path pvd = plenvio_test::home() / "links.pvd";
    ASSERT_TRUE(plenvio_test::writeLntFile(lnt, 2, bound - 1));
    ASSERT_TRUE(plenvio_test::writeStandInArchive(pvd, "kivLink", bound + 1));
    const std::string before = storeFingerprint(*delegate);
    const size_t folders = importedFolders();
    for (const fs::path& path : {lnt, pvd}) {
        SCOPED_TRACE(path.string());
        plenvio_test::Watchdog watchdog("refusing " + path.string(), 60s);
        EXPECT_EQ(DiagramFile::importFile(path.string()), 0u);
        EXPECT_NE(lastError().find("holds more than " + std::to_string(bound) + " objects and links"), std::string::npos)
            << lastError();
    }
    EXPECT_EQ(storeFingerprint(*delegate), before);
    EXPECT_EQ(importedFolders(), folders);
}

// A diagram of more objects than one diagram of an import used to take (ten thousand), with
// estimates, so that the import's folder runs the plan through, comes in from either kind of file.
TEST_F(LargeImportTest, ADiagramOfTenThousandObjectsImportsWithItsPlan) {
    const int64_t objects = 10001;
    const fs::path lnt = plenvio_test::home() / "objects.lnt";
    const fs::path pvd = plenvio_test::home() / "objects.pvd";
    ASSERT_TRUE(plenvio_test::writeLntFile(lnt, objects, 0));
    ASSERT_TRUE(plenvio_test::writeLargeArchive(pvd, objects));
    for (const fs::path& path : {lnt, pvd}) {
        SCOPED_TRACE(path.string());
        uint64_t id = 0;
        {
            plenvio_test::Watchdog watchdog("importing " + path.string(), 120s);
            id = DiagramFile::importFile(path.string());
        }
        ASSERT_NE(id, 0u) << lastError();
        auto root = kivDiagramm::loadByID(id);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->kivObjects().size(), static_cast<size_t>(objects));
        auto last = root->kivObjects().back()->timing(kivTiming::kPlan);
        EXPECT_TRUE(last && last->start());
    }
}

// The quit comes while a large document is read: the exchange file's parser and the archive's
// decoder look at it as they go, and nothing is imported; once it is gone the file imports.
TEST_F(LargeImportTest, AQuitStopsTheReadingOfALargeDocument) {
    const std::string text = plenvio_test::lntDocument(2, 5000);
    const fs::path pvd = plenvio_test::home() / "large.pvd";
    ASSERT_TRUE(plenvio_test::writeLargeArchive(pvd, 2000));
    const size_t folders = importedFolders();
    askToQuit();
    {
        kivLntArchiver archiver((plenvio_test::home() / "unused.lnt").string(), true);
        EXPECT_EQ(archiver.importText(text), nullptr);
        EXPECT_NE(archiver.errorMessage().find("stopped"), std::string::npos) << archiver.errorMessage();
    }
    {
        const auto bytes = [&] {
            std::ifstream in(pvd, std::ios::binary);
            return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
        }();
        auto store = DiagramFile::loadDiagramFromPVNData(bytes);
        EXPECT_FALSE(store->storedDiagramm());
        EXPECT_NE(store->readError().find("stopped"), std::string::npos) << store->readError();
    }
    EXPECT_EQ(importedFolders(), folders);
    forgetQuit();
    kivLntArchiver archiver((plenvio_test::home() / "unused.lnt").string(), true);
    EXPECT_NE(archiver.importText(text), nullptr) << archiver.errorMessage();
    EXPECT_NE(DiagramFile::importFile(pvd.string()), 0u) << lastError();
    EXPECT_EQ(importedFolders(), folders + 2);
}

// A cloud merge cut short by the quit is no damage: the document is not set aside, and the next
// look merges it.
TEST_F(LargeImportTest, AMergeStoppedByTheQuitIsNotSetAside) {
    const fs::path documents = exchangetest::enableFolderCloud(plenvio_test::home() / "cloud");
    auto& cloud = kivCloudCoordinator::coordinator();
    ASSERT_EQ(cloud.status(), kivCloudCoordinator::StatusActive);
    const auto bytes = plenvio_test::sharedLevelsArchive(3);
    const std::string url = (documents / "STOPPED.fpvn").string();
    platform::log::Capture capture;
    askToQuit();
    cloud.updateFolderFrom(url, bytes);
    forgetQuit();
    EXPECT_TRUE(capture.contains("Merge stopped by the quit: " + url));
    cloud.updateFolderFrom(url, bytes);
    EXPECT_FALSE(capture.contains("Set aside"));
    EXPECT_FALSE(capture.contains("Merged already"));
    cloud.setIsCloudEnabled(false);
    platform::RunLoop::main().runUntilIdle();
}

}  // namespace largeimporttest
