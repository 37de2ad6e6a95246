// The temporary files of writes cut short by a kill go at the next start, in the folders only
// this program writes, and nowhere else: not in the cloud folder, not among the user's files,
// and not while another copy holds the store (its writes may be under way).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/AppDelegate_Base.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/services/mail/DesktopMailComposer.h"
#include "tests/common/LockHolder.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/foundation/FileTestSupport.h"

namespace writeleftoverstest {

namespace fs = std::filesystem;

struct Placed {
    fs::path path;
    bool goes;  // at a start that holds the store
};

// A leftover of a write in each folder the program writes, and files that are not one.
std::vector<Placed> placeFiles() {
    const fs::path config = platform::Paths::configFolder();
    const fs::path data = platform::Paths::dataFolder();
    const fs::path outbox = platform::services::DesktopMailComposer::outboxFolder();
    const fs::path documents = AppDelegate_Base::applicationDocumentsDirectory();
    const std::vector<Placed> placed = {
        {config / ".defaults.plist.Ab12Cd", true},
        {config / ".cloud-side.q7QsE1", true},
        {config / "suites" / ".group.zendrak.Plenvio.plist.Zz99Yy", true},
        {data / ".Calendar.ics.a1B2c3", true},
        {outbox / ".Report.eml.XyZ123", true},
        {documents / ".Plan.pdf.P0o9I8", true},
        {fs::path(platform::Paths::temporaryFolder()) / ".print-1.pdf.M1n2B3", true},
        // Not this program's to take: the cloud folder's, and the user's own files.
        {data / "Cloud" / "Documents" / ".SGID-1.fpvn.Ab12Cd", false},
        {config / "defaults.plist.Ab12Cd", false},
        {documents / ".Plan.pdf", false},
        {documents / "Notes.txt", false},
    };
    for (const auto& p : placed) {
        fs::create_directories(p.path.parent_path());
        plenvio_test::writeText(p.path.string(), "left");
    }
    return placed;
}

TEST(WriteLeftovers, AStartHoldingTheStoreRemovesOnlyItsOwnLeftovers) {
    coretest::launchWhole()->applicationWillTerminate();
    platform::resetProcessState();
    const auto placed = placeFiles();
    {
        // Another copy holds the store: its writes may be under way, and nothing goes.
        plenvio_test::LockHolder other(AppDelegate_Base::applicationDatabaseLock());
        ASSERT_TRUE(other.held());
        auto d = coretest::launchWhole();
        ASSERT_TRUE(d->isStoreHeldElsewhere());
        for (const auto& p : placed) EXPECT_TRUE(fs::exists(p.path)) << p.path;
        d.reset();
        platform::resetProcessState();
    }
    auto d = coretest::launchWhole();
    EXPECT_FALSE(d->isStoreHeldElsewhere());
    for (const auto& p : placed) EXPECT_EQ(fs::exists(p.path), !p.goes) << p.path;
}

}  // namespace writeleftoverstest
