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

// What stood at the path gives its mode only when it was a regular file: a link (to a device
// anyone may write, or to another file) is replaced by a file of the usual mode, and what it
// named stays as it was.
TEST(AtomicFileTest, ALinkAtThePathGivesTheNewFileNoMode) {
    const fs::path home = plenvio_test::home();
    const fs::path linked = home / "linked.txt";
    ASSERT_TRUE(AtomicFile::write(linked.string(), std::string_view("kept")));
    ::chmod(linked.c_str(), 0600);
    struct Case {
        const char* what;
        const char* target;  // what a link at the path names; nullptr: a regular file of mode 0600
        mode_t mode;
    } cases[] = {
        {"a regular file", nullptr, 0600},
        {"a link to a device", "/dev/zero", 0644},
        {"a link to a private file", "linked.txt", 0644},
        {"a dangling link", "nowhere", 0644},
    };
    const mode_t mask = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = home / "note";
        fs::remove(path);
        if (c.target) {
            fs::create_symlink(c.target, path);
        } else {
            ASSERT_TRUE(AtomicFile::write(path.string(), std::string_view("old")));
            ::chmod(path.c_str(), 0600);
        }
        ASSERT_TRUE(AtomicFile::write(path.string(), std::string_view("42\n")));
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(plenvio_test::readText(path.string()), "42\n");
    }
    ::umask(mask);
    EXPECT_EQ(plenvio_test::readText(linked.string()), "kept");
    struct stat st {};
    ASSERT_EQ(::stat(linked.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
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
