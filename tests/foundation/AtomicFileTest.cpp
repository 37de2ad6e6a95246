#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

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

// A whole file made beside the file it is to replace has that file's mode before it takes its
// place, and keeps it there; with no regular file to replace, the usual mode.
TEST(AtomicFileTest, AFileWrittenToPutInPlaceHasTheModeOfTheFileItReplaces) {
    const fs::path home = plenvio_test::home();
    const fs::path target = home / "name", beside = home / "name.next";
    const mode_t mask = ::umask(022);
    auto modeOf = [](const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    };
    const std::vector<std::uint8_t> text{'n', '\n'};
    ASSERT_TRUE(AtomicFile::writeToPutInPlace(beside.string(), target.string(), text));
    EXPECT_EQ(modeOf(beside), 0644u) << "nothing to replace";
    ASSERT_TRUE(AtomicFile::putInPlace(beside.string(), target.string()));
    ::chmod(target.c_str(), 0600);
    ASSERT_TRUE(AtomicFile::writeToPutInPlace(beside.string(), target.string(), text));
    EXPECT_EQ(modeOf(beside), 0600u);
    ASSERT_TRUE(AtomicFile::putInPlace(beside.string(), target.string()));
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_FALSE(fs::exists(beside));
    ::umask(mask);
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

// Threads creating new files at once: every file takes the mode the process's umask gives, and
// the umask stays what it was (no write changes it, even for a moment). Most writes fail once
// their temporary file is made, which makes them quick, so that the threads meet often.
TEST(AtomicFileTest, ThreadsCreatingFilesAtOnceKeepTheUmask) {
    const fs::path home = plenvio_test::home();
    constexpr int kThreads = 6;
    constexpr int kWritesEach = 1200;
    constexpr int kKeptEvery = 100;  // one write in so many is carried through
    static thread_local bool keep = false;
    AtomicFile::setFaultHook([](AtomicFile::Stage s) { return s == AtomicFile::Stage::Created && !keep; });
    const mode_t before = ::umask(027);
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kWritesEach; ++i) {
                keep = i % kKeptEvery == 0;
                const fs::path path = home / ("t" + std::to_string(t) + "-" + std::to_string(i));
                if (bool(AtomicFile::write(path.string(), std::string_view("x"))) != keep) ++failed;
            }
        });
    for (auto& t : threads) t.join();
    const mode_t after = ::umask(before);
    AtomicFile::setFaultHook(nullptr);
    EXPECT_EQ(after, 027u) << "the umask after the writes";
    EXPECT_EQ(failed.load(), 0);
    int files = 0;
    std::vector<std::string> wrong;
    for (const auto& e : fs::directory_iterator(home)) {
        ++files;
        struct stat st {};
        ASSERT_EQ(::lstat(e.path().c_str(), &st), 0);
        if ((st.st_mode & 07777) != 0640) wrong.push_back(e.path().filename().string());
    }
    EXPECT_EQ(files, kThreads * kWritesEach / kKeptEvery) << "no temporary file left";
    EXPECT_EQ(wrong.size(), 0u) << "files not of mode 0640, the first: " << (wrong.empty() ? "" : wrong.front());
}

// What a write cut short leaves (its temporary file) goes; every other file stays: names of
// another form, what is not a regular file, another user's file, and the temporary file of a
// write still under way (this process's own, or another's holding its lock).
TEST(AtomicFileTest, RemoveLeftoversTakesOnlyTemporaryFilesNoWriteHolds) {
    const fs::path home = plenvio_test::home();
    const fs::path folder = home / "config";
    fs::create_directories(folder / "suites");
    struct Case {
        const char* name;
        bool removed;
    } files[] = {
        {".defaults.plist.Ab12Cd", true},
        {".cloud-side.XXXXXX", true},
        {".a.b.c.000000", true},
        {".defaults.plist.Ab12C", false},     // five letters
        {".defaults.plist.Ab12Cde", false},   // seven
        {".defaults.plist.Ab-2Cd", false},    // not a letter or digit
        {"defaults.plist.Ab12Cd", false},     // no leading dot
        {"..Ab12Cd", false},                  // no name
        {".defaults.plist", false},
        {"defaults.plist", false},
    };
    for (const auto& f : files) plenvio_test::writeText((folder / f.name).string(), "x");
    fs::create_directory(folder / ".folder.Ab12Cd");
    fs::create_symlink("defaults.plist", folder / ".link.Ab12Cd");
    ASSERT_EQ(::mkfifo((folder / ".fifo.Ab12Cd").c_str(), 0600), 0);
    plenvio_test::writeText((folder / "suites" / ".group.plist.Zz99Yy").string(), "x");
    // A write of another process under way: it holds the lock of its file.
    plenvio_test::writeText((folder / ".held.txt.Qq11Ww").string(), "x");
    const int holder = ::open((folder / ".held.txt.Qq11Ww").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // Another user's file, where this test may give one away (it runs as root).
    plenvio_test::writeText((folder / ".others.Ab12Cd").string(), "x");
    const bool otherUser = ::chown((folder / ".others.Ab12Cd").c_str(), 1, 1) == 0;

    EXPECT_EQ(AtomicFile::removeLeftovers(folder.string()), 3u);
    for (const auto& f : files) EXPECT_EQ(fs::exists(folder / f.name), !f.removed) << f.name;
    EXPECT_TRUE(fs::is_directory(folder / ".folder.Ab12Cd"));
    EXPECT_TRUE(fs::is_symlink(folder / ".link.Ab12Cd"));
    EXPECT_TRUE(fs::exists(folder / ".fifo.Ab12Cd"));
    EXPECT_TRUE(fs::exists(folder / ".held.txt.Qq11Ww"));
    EXPECT_EQ(fs::exists(folder / ".others.Ab12Cd"), otherUser);
    EXPECT_TRUE(fs::exists(folder / "suites" / ".group.plist.Zz99Yy")) << "not nested";
    EXPECT_EQ(AtomicFile::removeLeftovers(folder.string(), true), otherUser ? 1u : 2u);
    EXPECT_FALSE(fs::exists(folder / "suites" / ".group.plist.Zz99Yy"));
    ::close(holder);
    EXPECT_EQ(AtomicFile::removeLeftovers(folder.string()), 1u) << "let go, the file is a leftover";

    // This process's own write under way, met at each of its steps: its file stays, and the
    // write ends well.
    const fs::path target = folder / "notes.txt";
    std::vector<std::size_t> removedMeanwhile;
    AtomicFile::setFaultHook([&](AtomicFile::Stage) {
        removedMeanwhile.push_back(AtomicFile::removeLeftovers(folder.string()));
        return false;
    });
    ASSERT_TRUE(AtomicFile::write(target.string(), std::string_view("kept")));
    AtomicFile::setFaultHook(nullptr);
    EXPECT_EQ(removedMeanwhile, (std::vector<std::size_t>{0, 0, 0, 0}));
    EXPECT_EQ(plenvio_test::readText(target.string()), "kept");
}

// A sweep that runs while writes are made: the file of a write just created and not locked yet
// is not taken from it (the write goes on under another name), so every write ends well and
// nothing is left.
TEST(AtomicFileTest, ASweepMeanwhileTakesNoWritesFile) {
    const fs::path home = plenvio_test::home();
    constexpr int kThreads = 4;
    constexpr int kWritesEach = 500;
    std::atomic<bool> writing{true};
    std::atomic<int> failed{0};
    std::thread sweeper([&] {
        while (writing) AtomicFile::removeLeftovers(home.string());
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kWritesEach; ++i) {
                const fs::path path = home / ("w" + std::to_string(t));
                if (auto w = AtomicFile::write(path.string(), std::string_view("x")); !w && failed++ == 0)
                    ADD_FAILURE() << "the first failure: " << w.error;
            }
        });
    for (auto& t : threads) t.join();
    writing = false;
    sweeper.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(namesIn(home).size(), static_cast<std::size_t>(kThreads));
}
