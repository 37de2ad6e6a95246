// Documents that are not what their names say, in the cloud folder and handed to the import: a
// FIFO, a link to /dev/zero, a sparse file larger than the bound. They were read whole (or
// blocked in open) on the main thread; now each is refused at once, says why, and changes
// nothing, while the readable ones beside them still come in.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "exchange/DiagramFile.h"
#include "exchange/kivCloudCoordinator.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/services/cloud/FolderCloudContainer.h"
#include "tests/common/OddFiles.h"
#include "tests/common/Watchdog.h"
#include "tests/exchange/ExchangeTestSupport.h"

namespace odddocumentstest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using exchangetest::storeFingerprint;

constexpr std::uint64_t kSparseSize = std::uint64_t{2} << 30;

class OddDocumentsTest : public exchangetest::ExchangeTest {
protected:
    kivCloudCoordinator& cloud() { return kivCloudCoordinator::coordinator(); }

    void settle() {
        for (int i = 0; i < 3; ++i) {
            cloud().waitForCloudQueue();
            platform::RunLoop::main().runUntilIdle();
        }
    }

    size_t importedFolders() const { return delegate->importFolderDiagramm()->kivObjects().size(); }
};

TEST_F(OddDocumentsTest, TheCloudFolderListsAndReadsOnlyRegularFilesWithinTheBound) {
    const auto kinds = plenvio_test::oddFiles(kSparseSize);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].what);
        const fs::path folder = plenvio_test::home() / ("cloud-" + std::to_string(i));
        fs::create_directories(folder / "Documents");
        const std::string odd = (folder / "Documents" / "ODD-GUID.fpvn").string();
        ASSERT_TRUE(kinds[i].make(odd));
        auto container = platform::services::FolderCloudContainer::make(folder.string());
        // The listing a launch's gather reads holds no such entry.
        for (const auto& item : container->search("Documents"))
            EXPECT_TRUE(item.name != "ODD-GUID.fpvn" || kinds[i].reason == std::string("larger than")) << item.name;

        platform::log::Capture capture;
        const std::string before = storeFingerprint(*delegate);
        {
            plenvio_test::Watchdog watchdog(std::string("the cloud with ") + kinds[i].what, 10s);
            kivCloudCoordinator::setContainerForTesting(container);
            cloud().setIsCloudEnabled(true);
            settle();
            ASSERT_EQ(cloud().status(), kivCloudCoordinator::StatusActive);
            // A change reported on the main thread (as a launch's gather reports each document)
            // is read off it, and refused.
            cloud().checkAndUpdateFromURL(odd);
            settle();
        }
        EXPECT_TRUE(capture.contains("Cannot read the cloud document \"" + odd + "\""));
        EXPECT_TRUE(capture.contains(kinds[i].reason));
        EXPECT_FALSE(capture.contains("Merging \"" + odd + "\""));
        cloud().setIsCloudEnabled(false);
        settle();
        EXPECT_EQ(storeFingerprint(*delegate), before);
    }
}

TEST_F(OddDocumentsTest, AnImportOfSuchAFileIsRefusedAtOnceAndChangesNothing) {
    const std::string before = storeFingerprint(*delegate);
    const size_t folders = importedFolders();
    for (const char* extension : {".pvd", ".lnt"}) {
        const auto kinds = plenvio_test::oddFiles(kSparseSize);
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            SCOPED_TRACE(std::string(kinds[i].what) + extension);
            const std::string path = (plenvio_test::home() / ("odd-" + std::to_string(i) + extension)).string();
            ASSERT_TRUE(kinds[i].make(path));
            const size_t reports = delegate->reportedErrors().size();
            {
                plenvio_test::Watchdog watchdog(std::string("importing ") + kinds[i].what + extension, 10s);
                EXPECT_EQ(DiagramFile::importFile(path), 0u);
            }
            ASSERT_EQ(delegate->reportedErrors().size(), reports + 1);
            EXPECT_NE(delegate->reportedErrors().back().find(kinds[i].reason), std::string::npos)
                << delegate->reportedErrors().back();
        }
    }
    EXPECT_EQ(storeFingerprint(*delegate), before);
    EXPECT_EQ(importedFolders(), folders);
}

// A quit stops an import under way rather than wait for it: the reading looks at the jobs'
// shutdown between its pieces, and nothing of the file reaches the store.
TEST_F(OddDocumentsTest, AnImportUnderWayGivesUpWhenTheJobsShutDown) {
    auto first = kivDiagramm::loadByID(6);
    ASSERT_TRUE(first);
    const std::string path = (plenvio_test::home() / "plan.pvd").string();
    {
        const auto bytes = DiagramFile::makePVNData(*first);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string before = storeFingerprint(*delegate);
    const size_t folders = importedFolders();
    std::atomic<bool> started{false};
    std::atomic<uint64_t> imported{1};
    platform::Jobs::shared().submit([&] {
        started = true;
        // The quit comes while the import is under way.
        while (!platform::Jobs::shared().isStopping()) std::this_thread::sleep_for(1ms);
        imported = DiagramFile::importFile(path);
    });
    while (!started) std::this_thread::sleep_for(1ms);
    {
        plenvio_test::Watchdog watchdog("a shutdown during an import", 10s);
        platform::Jobs::shared().shutdown();
    }
    EXPECT_EQ(imported, 0u);
    EXPECT_NE(delegate->reportedErrors().back().find("stopped"), std::string::npos) << delegate->reportedErrors().back();
    EXPECT_EQ(storeFingerprint(*delegate), before);
    EXPECT_EQ(importedFolders(), folders);
    // Once the jobs run again, the same file imports.
    EXPECT_NE(DiagramFile::importFile(path), 0u);
}

}  // namespace odddocumentstest
