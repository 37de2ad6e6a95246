// The calendar file under another program's writes: in place and in pieces, in one piece,
// through a rename, with the application posting meanwhile. No damaged copy is made of a
// file that is only half written, and no item of the other program is ever dropped.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/SharedFile.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "platform/services/calendar/IcsCalendarStore.h"
#include "tests/foundation/FileTestSupport.h"
#include "tests/services/ServicesTestSupport.h"

using namespace platform;
using namespace platform::services;

namespace {

namespace fs = std::filesystem;

const std::string kHeader = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other program//EN\r\n";
const std::string kEnd = "END:VCALENDAR\r\n";

// An event as another program writes it: an alarm and a field of its own in it.
std::string foreignEvent(const std::string& uid, const std::string& summary = "Theirs") {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20231114T000000Z\r\nSUMMARY:" + summary +
           "\r\nX-THEIRS:kept\r\nDTSTART:20231115T100000Z\r\nDTEND:20231115T110000Z\r\n"
           "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n";
}

// The calendar text with one more event, as the other program adds it.
std::string withEvent(std::string text, const std::string& uid) {
    const auto at = text.rfind("END:VCALENDAR");
    return text.insert(at == std::string::npos ? text.size() : at, foreignEvent(uid));
}

// Writing the way calendar programs do.
enum class Way { InPlace, InPlacePieces, InPlaceSameSizeAndTime, ThroughRename };

void writeInPlace(const std::string& path, const std::string& text, int pieces = 1,
                  std::chrono::milliseconds pace = std::chrono::milliseconds(0)) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::size_t step = text.size() / static_cast<std::size_t>(pieces) + 1;
    for (std::size_t at = 0; at < text.size(); at += step) {
        if (at > 0) std::this_thread::sleep_for(pace);
        const std::size_t n = std::min(step, text.size() - at);
        ASSERT_EQ(::write(fd, text.data() + at, n), static_cast<ssize_t>(n));
    }
    ::close(fd);
}

void writeThroughRename(const std::string& path, const std::string& text) {
    const std::string temp = path + ".other-program.tmp";
    plenvio_test::writeText(temp, text);
    fs::rename(temp, path);
}

// Rewrites the file in place with a text of the same size and puts its old time back, as two
// writes within one tick of a coarse file-system clock look: only the bytes differ.
void writeKeepingSizeAndTime(const std::string& path, const std::string& text) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_EQ(static_cast<off_t>(text.size()), before.st_size);
    writeInPlace(path, text);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::vector<std::string> damagedCopies(const std::string& path) {
    std::vector<std::string> found;
    const std::string prefix = fs::path(path).filename().string() + ".damaged-";
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
        if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path().string());
    return found;
}

class CalendarForeignWritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::set(1700000000);
        SharedFile::setSettleInterval(0.05);
        fs::create_directories(fs::path(path).parent_path());
        plenvio_test::writeText(path, kHeader + foreignEvent("theirs-0") + kEnd);
        store = IcsCalendarStore::open(path);
        store->flush();
        RunLoop::main().runUntilIdle();
        ASSERT_TRUE(store->isReady());
        ours.push_back(post("ours-1"));
        ASSERT_TRUE(store->flush());
    }

    std::string post(const std::string& title) {
        Event e;
        e.title = title;
        e.startDate = 1700003600;
        e.endDate = 1700007200;
        e.calendar = store->defaultCalendarForNewEvents();
        EXPECT_TRUE(store->saveEvent(e, Span::ThisEvent, true));
        return e.eventIdentifier();
    }

    bool offers(const std::string& id) { return !store->calendarItemsWithExternalIdentifier(id).empty(); }

    std::string path = IcsCalendarStore::defaultPath();
    std::shared_ptr<IcsCalendarStore> store;
    std::vector<std::string> ours;
};

// The other program writes between the store's reading of the file and its replacing it: the
// store sees the file is no longer the one it read, reads it again and applies its change to
// that, in every way the other program can write.
TEST_F(CalendarForeignWritesTest, WriteBetweenOurReadAndOurReplaceIsKept) {
    struct Case {
        const char* name;
        Way way;
    };
    const Case cases[] = {
        {"in place", Way::InPlace},
        {"in place, same size and time", Way::InPlaceSameSizeAndTime},
        {"through a rename", Way::ThroughRename},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string uid = "theirs-" + std::to_string(++round);
        // What the other program's write leaves: a new event, or (same size) a renamed one.
        const std::string marker = c.way == Way::InPlaceSameSizeAndTime ? "SUMMARY:Their" + std::to_string(round) : "UID:" + uid;
        std::atomic<int> replaces{0};
        AtomicFile::setFaultHook([&](AtomicFile::Stage stage) {
            if (stage != AtomicFile::Stage::BeforeRename || replaces++ != 0) return false;
            std::string text = plenvio_test::readText(path);
            if (c.way == Way::InPlaceSameSizeAndTime) {
                const auto at = text.find("SUMMARY:Theirs");
                EXPECT_NE(at, std::string::npos);
                writeKeepingSizeAndTime(path, text.replace(at, 14, "SUMMARY:Their" + std::to_string(round)));
                return false;
            }
            if (c.way == Way::InPlace) writeInPlace(path, withEvent(text, uid));
            else writeThroughRename(path, withEvent(text, uid));
            return false;
        });
        ours.push_back(post("ours-" + uid));
        ASSERT_TRUE(store->flush());
        AtomicFile::setFaultHook(nullptr);
        EXPECT_GE(replaces.load(), 2) << "the first replace was refused and tried again";

        const std::string after = plenvio_test::readText(path);
        EXPECT_NE(after.find(marker), std::string::npos) << after;
        for (const auto& id : ours) EXPECT_NE(after.find("UID:" + id), std::string::npos) << id;
        EXPECT_EQ(count(after, "X-THEIRS:kept"), count(after, "BEGIN:VALARM"));
        EXPECT_TRUE(damagedCopies(path).empty());
        RunLoop::main().runUntilIdle();
        for (const auto& id : ours) EXPECT_TRUE(offers(id)) << id;
    }
}

// A file the other program has only half written (cut inside an event, or just truncated) is
// read again once it stands still; by then the other program has finished it. Whether the
// store is reading the change or writing its own, nothing is moved aside and nothing lost.
TEST_F(CalendarForeignWritesTest, HalfWrittenFileIsReadAgainNotMovedAside) {
    struct Case {
        const char* name;
        bool truncated;  // else cut inside the new event
        bool commit;     // the store writes (else it reads the outside change)
    };
    const Case cases[] = {
        {"cut inside an event, read", false, false},
        {"cut inside an event, written", false, true},
        {"just truncated, read", true, false},
        {"just truncated, written", true, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string uid = "half-" + std::to_string(++round);
        const std::string whole = withEvent(plenvio_test::readText(path), uid);
        const std::string half = c.truncated ? std::string() : whole.substr(0, whole.find("UID:" + uid) + 6);
        writeInPlace(path, half);
        std::atomic<int> waits{0};
        SharedFile::setWaitHook([&] {
            if (waits++ == 0) writeInPlace(path, whole);  // the other program finishes
        });
        if (c.commit) ours.push_back(post("ours-" + uid));
        else store->reloadIfChangedOnDisk();
        ASSERT_TRUE(store->flush());
        RunLoop::main().runUntilIdle();
        SharedFile::setWaitHook(nullptr);

        EXPECT_GE(waits.load(), 1) << "the half-written file was seen";
        EXPECT_TRUE(damagedCopies(path).empty());
        EXPECT_TRUE(store->loadError().empty()) << store->loadError();
        const std::string after = plenvio_test::readText(path);
        for (const auto& id : ours) EXPECT_TRUE(offers(id)) << id;
        for (const auto& id : {std::string("theirs-0"), uid}) EXPECT_NE(after.find("UID:" + id), std::string::npos) << id;
        if (c.commit) {
            EXPECT_NE(after.find("UID:" + ours.back()), std::string::npos);
        }
    }
}

// A file that stays unreadable is damaged: once it stands still (and only then) it is moved
// aside, as it last stood.
TEST_F(CalendarForeignWritesTest, OnlyAFileThatStandsStillUnreadableIsMovedAside) {
    const std::vector<std::string> texts = {kHeader + "BEGIN:VEVENT\r\nUID:x", kHeader + "BEGIN:VEVENT\r\nUID:xy\r\nDTS",
                                            kHeader + "BEGIN:VEVENT\r\nUID:xyz\r\nDTSTART:2024"};
    writeInPlace(path, texts[0]);
    std::atomic<std::size_t> waits{0};
    SharedFile::setWaitHook([&] {
        const std::size_t n = ++waits;
        if (n < texts.size()) writeInPlace(path, texts[n]);
    });
    store->reloadIfChangedOnDisk();
    ASSERT_TRUE(store->flush());
    RunLoop::main().runUntilIdle();
    SharedFile::setWaitHook(nullptr);

    const auto copies = damagedCopies(path);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(plenvio_test::readText(copies[0]), texts.back());
    EXPECT_EQ(store->damagedCopyPath(), copies[0]);
}

// A real other program, on its own thread, adds events while the store posts: in pieces, in
// one piece and through a rename, at several paces. Every one of its events stays, with its
// alarm and its own field, and nothing is moved aside.
TEST_F(CalendarForeignWritesTest, ConcurrentWriterKeepsEveryItemOfItsOwn) {
    SharedFile::setSettleInterval(0.1);  // well above the pace of the pieces
    struct Case {
        const char* name;
        Way way;
        int pace;  // ms between pieces or writes
    };
    const Case cases[] = {
        {"pieces, 1 ms", Way::InPlacePieces, 1},
        {"pieces, 4 ms", Way::InPlacePieces, 4},
        {"one piece, 2 ms", Way::InPlace, 2},
        {"rename, 2 ms", Way::ThroughRename, 2},
    };
    constexpr int kEvents = 6;
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = "run" + std::to_string(++round) + "-";
        std::atomic<bool> done{false};
        std::thread other([&] {
            const auto pace = std::chrono::milliseconds(c.pace);
            for (int i = 0; i < kEvents; ++i) {
                const std::string text = withEvent(plenvio_test::readText(path), prefix + std::to_string(i));
                if (c.way == Way::InPlacePieces) writeInPlace(path, text, 6, pace);
                else if (c.way == Way::InPlace) writeInPlace(path, text);
                else writeThroughRename(path, text);
                std::this_thread::sleep_for(pace);
            }
            done = true;
        });
        for (int posted = 0; !done; ++posted) {
            post(prefix + "ours-" + std::to_string(posted));
            services_test::runUntil([] { return true; });
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
        other.join();
        ASSERT_TRUE(store->flush());

        const std::string after = plenvio_test::readText(path);
        for (int i = 0; i < kEvents; ++i) EXPECT_EQ(count(after, "UID:" + prefix + std::to_string(i) + "\r\n"), 1) << i;
        EXPECT_EQ(count(after, "X-THEIRS:kept"), count(after, "BEGIN:VALARM"));
        EXPECT_EQ(count(after, "UID:theirs-0\r\n"), 1);
        EXPECT_TRUE(damagedCopies(path).empty());
    }
}

}  // namespace
