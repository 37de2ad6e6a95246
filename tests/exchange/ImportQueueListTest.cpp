// The list of files to import as a start finds it: bounded before it is read, at most the
// files that may wait at once taken, and every line it does not take (past the limit, naming no
// file on this machine, an import a kill cut short) set aside in a file of its own and told,
// never dropped in silence; a list that cannot be read is moved aside whole, so the next
// hand-over does not replace it. What the log gets of the list's lines is cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/ImportQueue.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/text/URL.h"
#include "tests/common/OddFiles.h"
#include "tests/common/TestHome.h"

namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

class ImportQueueList : public ::testing::Test {
protected:
    ImportQueue& queue = ImportQueue::shared();
    const fs::path list = queue.listPath();
    // Where docs/importing.md says they are.
    const fs::path setAside = list.parent_path() / "import-set-aside.txt";
    const fs::path kept = list.parent_path() / "import-queue-unread.txt";

    std::string url(const std::string& name) { return platform::URL::fileURL(plenvio_test::home() / name).absoluteString(); }
    // Opens the list as a start that writes the store does; what it told.
    std::string open() {
        platform::log::Capture log;
        queue.open(true);
        std::string told;
        for (const auto& e : log.entries()) {
            EXPECT_LT(e.message.size(), 4096u) << "a log line of " << e.message.size() << " bytes";
            told += e.message + "\n";
        }
        return told;
    }
};

}  // namespace

TEST_F(ImportQueueList, AnImportUnderWayAtTheLastEndIsSetAsideAndNotRunAgain) {
    const std::string underWay = "started " + url("Under.pvd");
    writeFile(plenvio_test::home() / "Next.pvd", "not read here");
    writeFile(list, underWay + "\n" + url("Next.pvd") + "\n");
    const std::string told = open();
    EXPECT_EQ(queue.waiting(), std::deque<std::string>{(plenvio_test::home() / "Next.pvd").string()});
    EXPECT_NE(told.find("The import of \"Under.pvd\" was under way when Plenvio last ended, so it is not started again"),
              std::string::npos)
        << told;
    // One import set aside: told in the singular.
    EXPECT_NE(told.find("It is listed in '" + setAside.string() + "' and is not imported."), std::string::npos) << told;
    // A plain file URL, to be opened again.
    EXPECT_EQ(contentsOf(setAside), url("Under.pvd") + "\n");
    // The next start does not meet it again.
    EXPECT_EQ(contentsOf(list), url("Next.pvd") + "\n");
}

TEST_F(ImportQueueList, LinesPastTheLimitOrNamingNoFileAreSetAsideAndTold) {
    std::string text;
    std::vector<std::string> urls;
    for (std::size_t i = 0; i < ImportQueue::kMaximumWaiting + 30; ++i) {
        const std::string name = "File " + std::to_string(i) + ".pvd";
        writeFile(plenvio_test::home() / name, "not read here");
        urls.push_back(url(name));
        text += urls.back() + "\n";
    }
    const std::vector<std::string> noFile = {"file:///" + std::string(900 * 1024, 'a') + ".pvd",
                                             "file:///tmp/ok%00.pvd", "file:///tmp/two%0Alines.pvd",
                                             "https://example.com/a.pvd", "no URL at all"};
    for (const auto& line : noFile) text += line + "\n";
    text += urls.front() + "\n";  // listed twice: waits once
    writeFile(list, text);

    const std::string told = open();
    const auto waiting = queue.waiting();
    ASSERT_EQ(waiting.size(), ImportQueue::kMaximumWaiting);
    EXPECT_EQ(waiting.front(), (plenvio_test::home() / "File 0.pvd").string());
    EXPECT_EQ(waiting.back(), (plenvio_test::home() / "File 99.pvd").string());
    EXPECT_NE(told.find("30 more files were waiting to be imported than the 100 that may wait at once."), std::string::npos)
        << told.substr(0, 2000);
    EXPECT_NE(told.find("5 lines of the list of files to import name no file on this machine."), std::string::npos)
        << told.substr(0, 2000);
    // Every line not taken is in the set-aside file, as it stood.
    std::vector<std::string> expected(urls.begin() + ImportQueue::kMaximumWaiting, urls.end());
    expected.insert(expected.end(), noFile.begin(), noFile.end());
    EXPECT_EQ(linesOf(contentsOf(setAside)), expected);
    EXPECT_EQ(linesOf(contentsOf(list)).size(), ImportQueue::kMaximumWaiting);
}

TEST_F(ImportQueueList, AListOverItsBoundIsKeptAsideWholeAndNotReplacedByTheNextHandOver) {
    const std::string big = url("Big.pvd") + "\n" + std::string(1 << 20, '#') + "\n";
    writeFile(list, big);
    const std::string told = open();
    EXPECT_TRUE(queue.waiting().empty());
    EXPECT_NE(told.find("It was kept as '" + kept.string() + "', and the files in it are not imported."), std::string::npos)
        << told;
    EXPECT_EQ(contentsOf(kept), big);

    // A file handed over now starts a list of its own.
    const fs::path handed = plenvio_test::home() / "Handed.pvd";
    writeFile(handed, "not read here");
    ASSERT_TRUE(queue.take(handed.string())) << "the hand-over";
    EXPECT_EQ(contentsOf(list), url("Handed.pvd") + "\n");
    EXPECT_EQ(contentsOf(kept), big);
}

// A list of 55,000 lines of files that are gone (as a copy that was handed a folder's worth of
// files, or a list another program wrote, leaves it) once took ten hours: a wait screen, an
// error and a rewrite of the list for each. Now the start looks at no more lines on the disk
// than may wait, sets every line aside in one write, and tells it once; none is dropped.
TEST_F(ImportQueueList, ALongListOfMissingFilesIsSetAsideInOnePassAndNoneIsDropped) {
    std::string text;
    std::vector<std::string> lines;
    for (int i = 0; i < 55000; ++i) {
        lines.push_back("file:///" + std::to_string(i) + ".pvd");
        text += lines.back() + "\n";
    }
    ASSERT_LT(text.size(), ImportQueue::kMaxListBytes) << "read, not kept aside unread";
    writeFile(list, text);
    int writes = 0;
    platform::AtomicFile::setFaultHook([&writes](platform::AtomicFile::Stage stage) {
        writes += stage == platform::AtomicFile::Stage::Created;
        return false;
    });

    const std::string told = open();
    platform::AtomicFile::setFaultHook(nullptr);
    EXPECT_TRUE(queue.waiting().empty());
    EXPECT_LE(writes, 1) << "the list is written once";
    EXPECT_NE(told.find("54900 more files were waiting to be imported than the 100 that may wait at once."),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("100 lines of the list of files to import name no file on this machine."), std::string::npos)
        << told;
    // Every line is in the set-aside file: the 100 looked at first, then the rest in order.
    auto kept = linesOf(contentsOf(setAside));
    ASSERT_EQ(kept.size(), lines.size());
    std::vector<std::string> expected(lines.begin() + 100, lines.end());
    expected.insert(expected.end(), lines.begin(), lines.begin() + 100);
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(contentsOf(list), "");
}

// What stands where the list should be and is no regular file within its bound (a FIFO, a link
// to a device, a sparse file of gigabytes) is refused at once without being read, and moved
// aside whole, so the next hand-over does not replace it.
TEST_F(ImportQueueList, AListThatIsNoRegularFileWithinItsBoundIsMovedAsideUnread) {
    for (const auto& kind : plenvio_test::oddFiles(std::uint64_t{2} << 30)) {
        SCOPED_TRACE(kind.what);
        platform::resetProcessState();
        fs::create_directories(list.parent_path());
        ASSERT_TRUE(kind.make(list.string()));
        const std::string told = open();
        EXPECT_TRUE(queue.waiting().empty());
        EXPECT_NE(told.find(kind.reason), std::string::npos) << told;
        EXPECT_NE(told.find("It was kept as '" + kept.string() + "'"), std::string::npos) << told;
        std::error_code ec;
        EXPECT_TRUE(fs::exists(fs::symlink_status(kept, ec)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(list, ec)));
        fs::remove(kept);
    }
}

// A handed-over path with a control character is refused, not kept: "ok%00.pvd" decodes to a
// path that open() reads as "ok", so the check of the name would pass a file of any kind.
TEST_F(ImportQueueList, AHandedOverPathWithAControlCharacterIsRefused) {
    writeFile(plenvio_test::home() / "ok", "a regular file, not a diagram");
    open();  // the list is kept in its file from now on
    for (const char* control : {"\x00", "\n", "\r", "\t", "\x1b", "\x7f"}) {
        const std::string path = (plenvio_test::home() / "ok").string() + std::string(control, 1) + ".pvd";
        auto taken = queue.take(path);
        EXPECT_FALSE(taken) << platform::log::quoted(path);
        EXPECT_NE(taken.error.find("control character"), std::string::npos) << taken.error;
    }
    EXPECT_TRUE(queue.waiting().empty());
    EXPECT_FALSE(fs::exists(list)) << "nothing was kept for import";
}
