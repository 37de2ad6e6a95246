/*
 * Runs the file helpers on real files below the test home and checks both what they return and
 * what is left on disk. Each test builds its own small tree with paths from at(), then looks at it
 * through a different call, so a bad write, copy or move shows up as a bad read. Failures are
 * expected as returned values that test false and carry an error text, not as exceptions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>

#include "platform/foundation/files/FileManager.h"
#include "tests/common/TestHome.h"
#include "tests/foundation/FileTestSupport.h"

namespace fs = std::filesystem;
using platform::FileManager;

namespace {

std::string at(const std::string& rel) { return (plenvio_test::home() / rel).string(); }

// ASSERT_EQ leaves with a bare return, so this helper has to return void. A failure here ends only
// the helper; the calling test runs on.
void setModificationTime(const std::string& path, long seconds) {
    struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

}  // namespace

TEST(FileManagerTest, CreateWriteReadListAndRemove) {
    ASSERT_TRUE(FileManager::createDirectory(at("a/b/c")));
    EXPECT_TRUE(FileManager::createDirectory(at("a/b/c")).ok()) << "an existing folder is fine";
    EXPECT_TRUE(FileManager::isDirectory(at("a/b")));

    // The 0 would cut the data short if it were handled as a C string, and 255 checks the top of
    // the byte range.
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 255};
    ASSERT_TRUE(FileManager::createFile(at("a/file.bin"), bytes));
    EXPECT_TRUE(FileManager::fileExists(at("a/file.bin")));
    EXPECT_FALSE(FileManager::isDirectory(at("a/file.bin")));
    auto read = FileManager::contents(at("a/file.bin"));
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(*read.value, bytes);
    // Has to come after createFile, since writing stamps the file with the current time.
    setModificationTime(at("a/file.bin"), 1700000000);

    auto listed = FileManager::contentsOfDirectory(at("a"));
    ASSERT_TRUE(listed) << listed.error;
    // Stops the test here on a wrong count, because the lines below index entries 0 and 1.
    ASSERT_EQ(listed.value->size(), 2u);
    EXPECT_EQ((*listed.value)[0].name, "b");
    EXPECT_TRUE((*listed.value)[0].isDirectory);
    EXPECT_EQ((*listed.value)[1].name, "file.bin");
    EXPECT_EQ((*listed.value)[1].size, 4u);
    EXPECT_FALSE((*listed.value)[1].isDirectory);
    EXPECT_DOUBLE_EQ((*listed.value)[1].modificationDate, 1700000000.0);

    // With true the listing goes down the tree: names are relative to the listed folder, so c
    // appears as "b/c", right after its parent.
    auto deep = FileManager::contentsOfDirectory(at("a"), true);
    ASSERT_TRUE(deep);
    std::vector<std::string> names;
    for (const auto& e : *deep.value) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "b/c", "file.bin"}));

    ASSERT_TRUE(FileManager::removeItem(at("a")));
    EXPECT_FALSE(FileManager::fileExists(at("a")));
}

TEST(FileManagerTest, MoveAndCopyTreesWithoutOverwriting) {
    ASSERT_TRUE(FileManager::createDirectory(at("src/sub")));
    plenvio_test::writeText(at("src/sub/f.txt"), "hello");
    ASSERT_TRUE(FileManager::copyItem(at("src"), at("copy")));
    EXPECT_EQ(plenvio_test::readText(at("copy/sub/f.txt")), "hello");
    EXPECT_EQ(plenvio_test::readText(at("src/sub/f.txt")), "hello");

    // The copy made above already occupies the target, so the move must fail and leave the source
    // whole.
    platform::FileStatus clash = FileManager::moveItem(at("src"), at("copy"));
    EXPECT_FALSE(clash);
    EXPECT_NE(clash.error.find("exists"), std::string::npos) << clash.error;
    EXPECT_EQ(plenvio_test::readText(at("src/sub/f.txt")), "hello");

    ASSERT_TRUE(FileManager::moveItem(at("src"), at("moved")));
    EXPECT_FALSE(FileManager::fileExists(at("src")));
    EXPECT_EQ(plenvio_test::readText(at("moved/sub/f.txt")), "hello");
}

TEST(FileManagerTest, ErrorsAreResultsWithMessages) {
    struct Case {
        const char* what;
        std::string error;
    };
    plenvio_test::writeText(at("plain"), "x");
    ASSERT_TRUE(FileManager::createDirectory(at("folder")));
    // The calls run in order while this list is built; the loop below only inspects the saved
    // texts.
    const std::vector<Case> cases = {
        {"read missing", FileManager::contents(at("nope")).error},
        {"read folder", FileManager::contents(at("folder")).error},
        {"list missing", FileManager::contentsOfDirectory(at("nope")).error},
        {"list file", FileManager::contentsOfDirectory(at("plain")).error},
        {"remove missing", FileManager::removeItem(at("nope")).error},
        {"move missing", FileManager::moveItem(at("nope"), at("x")).error},
        {"copy missing", FileManager::copyItem(at("nope"), at("x")).error},
        {"folder over file", FileManager::createDirectory(at("plain/sub")).error},
        {"attributes missing", FileManager::attributesOfItem(at("nope")).error},
        {"write into missing folder", FileManager::createFile(at("nope/f"), {}).error},
    };
    for (const auto& c : cases) EXPECT_FALSE(c.error.empty()) << c.what;
    EXPECT_FALSE(FileManager::fileExists(""));
}
