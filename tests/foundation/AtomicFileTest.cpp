#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/foundation/files/AtomicFile.h"
#include "tests/common/TestHome.h"
#include "tests/foundation/FileTestSupport.h"

namespace fs = std::filesystem;
using platform::AtomicFile;

namespace {

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(AtomicFileTest, WritesNewFileAndReplacesOldOneKeepingItsMode) {
    const std::string path = (plenvio_test::home() / "a.txt").string();
    ASSERT_TRUE(AtomicFile::write(path, std::string_view("first")));
    EXPECT_EQ(plenvio_test::readText(path), "first");

    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(AtomicFile::write(path, std::vector<std::uint8_t>{'s', 0, 'x'}));
    EXPECT_EQ(plenvio_test::readText(path), std::string("s\0x", 3));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(namesIn(plenvio_test::home()), std::vector<std::string>{"a.txt"});  // no temporary left
}

TEST(AtomicFileTest, FailureAtAnyStageBeforeTheRenameLeavesTheOldFileWhole) {
    using Stage = AtomicFile::Stage;
    const std::string path = (plenvio_test::home() / "doc.plist").string();
    const std::string old(100000, 'o');
    for (Stage failing : {Stage::Created, Stage::Written, Stage::Synced, Stage::BeforeRename}) {
        plenvio_test::writeText(path, old);
        std::vector<Stage> seen;
        AtomicFile::setFaultHook([&](Stage s) {
            seen.push_back(s);
            return s == failing;
        });
        platform::FileStatus status = AtomicFile::write(path, std::string(50, 'n'));
        EXPECT_FALSE(status.ok()) << static_cast<int>(failing);
        EXPECT_NE(status.error.find("doc.plist"), std::string::npos) << status.error;
        EXPECT_EQ(seen.back(), failing);
        EXPECT_EQ(plenvio_test::readText(path), old);
        EXPECT_EQ(namesIn(plenvio_test::home()), std::vector<std::string>{"doc.plist"});
    }
    // Every stage was passed through on the way to a good write.
    std::vector<Stage> seen;
    AtomicFile::setFaultHook([&](Stage s) {
        seen.push_back(s);
        return false;
    });
    ASSERT_TRUE(AtomicFile::write(path, std::string_view("new")));
    EXPECT_EQ(seen, (std::vector<Stage>{Stage::Created, Stage::Written, Stage::Synced, Stage::BeforeRename}));
    EXPECT_EQ(plenvio_test::readText(path), "new");
}

TEST(AtomicFileTest, MissingFolderIsAnErrorWithMessage) {
    const std::string path = (plenvio_test::home() / "missing" / "x.txt").string();
    platform::FileStatus status = AtomicFile::write(path, std::string_view("x"));
    EXPECT_FALSE(status);
    EXPECT_NE(status.error.find("x.txt"), std::string::npos) << status.error;
    EXPECT_FALSE(fs::exists(path));
}
