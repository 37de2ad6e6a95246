/*
 * Exercises a settings store kept in property list files, both the standard one and named suites.
 * Setters change the value in memory at once, while the file is written at the end of the turn, so
 * tests call endTurn() before they look at the file. To prove that a value reached the disk, a
 * test drops the state in memory with resetProcessState(), reads in a forked child or parses the
 * bytes itself. Getters serve what was loaded until synchronize() or a reset. Through the fault
 * hook of AtomicFile, tests make writes fail or count them; they clear it with nullptr afterwards.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/runtime/Reset.h"
#include "tests/common/TestHome.h"
#include "tests/foundation/DefaultsTestSupport.h"
#include "tests/foundation/FileTestSupport.h"

namespace fs = std::filesystem;
using platform::UserDefaults;
using namespace defaults_test;

namespace {

// Runs `body` in a child process with its own fresh process state, which quits as the
// application does; true when it returned true.
bool inChildProcess(const std::function<bool()>& body) {
    // fork() copies the parent's memory, loaded defaults included, so the child resets first and
    // then reads the files as a new process would.
    pid_t pid = fork();
    if (pid == 0) {
        platform::resetProcessState();
        // A test failure recorded in the child stays in the child's memory; the verdict reaches
        // the parent only as exit status 0 or 1, so `body` has to return it.
        const bool done = body();
        // _exit() runs no exit handlers and no destructors, so changes still waiting have to be
        // written before it.
        UserDefaults::writeAllPending();
        _exit(done ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal, a crash for instance, has no exit status of its own and counts as
    // false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A binary property list of `dict` in which, inside each of the `marked` strings, 'Q' is
// turned into NUL and 'Z' into 0xFF: keys and strings that no well-behaved writer makes.
std::string damagedBinary(plist_t dict, const std::vector<std::string>& marked) {
    // Takes over `dict` and frees it below, so the caller must not use it or its nodes afterwards.
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &bin, &length);
    std::string out(bin, length);
    plist_to_bin_free(bin);
    plist_free(dict);
    // Each swap is one byte for one byte, so the lengths and offsets stored in the binary list
    // stay right and only the text is damaged. Only the first occurrence of a marked string is
    // changed, so it should not turn up earlier inside other text.
    for (const auto& text : marked) {
        std::size_t at = out.find(text);
        // A marker that is not found would leave the data sound and the test without its point, so
        // it counts as a failure.
        if (at == std::string::npos) ADD_FAILURE() << text;
        for (std::size_t i = at; at != std::string::npos && i < at + text.size(); ++i) {
            if (out[i] == 'Q') out[i] = '\0';
            if (out[i] == 'Z') out[i] = '\xff';
        }
    }
    return out;
}

}  // namespace

TEST(DefaultsTest, TypedValuesAreWrittenAtOnceAndReadBackByAFreshLoad) {
    UserDefaults& d = UserDefaults::standard();
    d.setObject(std::string("Plan — Ü"), "zendrak.Plenvio:calendar_event_title");
    d.setBool(true, "zendrak.Plenvio:gantt_skip_wr_section");
    d.setInteger(-42, "neg");
    // The largest 64-bit value shows that integers do not pass through a double, whose 53 bits
    // would round it up to 2^63.
    d.setInteger(INT64_MAX, "big");
    d.setDouble(2.5, "real");
    d.setObject(pngLike(3000), "data");
    d.setObject(std::vector<std::string>{"a", "b c"}, "list");
    d.setInteger(1, "gone");
    d.removeObjectForKey("gone");

    // No endTurn() comes before this reset, so changes still waiting must get through it too.
    platform::resetProcessState();  // a fresh process state must read the file
    UserDefaults& e = UserDefaults::standard();
    EXPECT_EQ(e.stringForKey("zendrak.Plenvio:calendar_event_title"), "Plan — Ü");
    EXPECT_TRUE(e.boolForKey("zendrak.Plenvio:gantt_skip_wr_section"));
    // Reading converts between numeric types: true gives 1, 2.5 loses its fraction and gives 2,
    // and -42 gives -42.0.
    EXPECT_EQ(e.integerForKey("zendrak.Plenvio:gantt_skip_wr_section"), 1);
    EXPECT_EQ(e.integerForKey("neg"), -42);
    EXPECT_EQ(e.integerForKey("big"), INT64_MAX);
    EXPECT_DOUBLE_EQ(e.doubleForKey("real"), 2.5);
    EXPECT_EQ(e.integerForKey("real"), 2);
    EXPECT_DOUBLE_EQ(e.doubleForKey("neg"), -42.0);
    EXPECT_EQ(e.dataForKey("data"), pngLike(3000));
    EXPECT_EQ(e.stringArrayForKey("list"), (std::vector<std::string>{"a", "b c"}));
    EXPECT_FALSE(e.objectIsPresent("gone"));
    EXPECT_TRUE(e.lastError().empty()) << e.lastError();

    // Absent keys and keys of another type read as 0 / NO / nothing.
    EXPECT_EQ(e.integerForKey("absent"), 0);
    EXPECT_FALSE(e.boolForKey("absent"));
    EXPECT_DOUBLE_EQ(e.doubleForKey("absent"), 0);
    EXPECT_FALSE(e.stringForKey("absent"));
    EXPECT_FALSE(e.dataForKey("absent"));
    EXPECT_FALSE(e.stringForKey("data"));
    EXPECT_FALSE(e.dataForKey("zendrak.Plenvio:calendar_event_title"));
    EXPECT_EQ(e.integerForKey("data"), 0);
    EXPECT_FALSE(e.stringArrayForKey("neg"));

    // Text that could not be read back is not stored.
    e.setObject(std::string("cut\0here", 8), "zendrak.Plenvio:calendar_event_title");
    // One bad item refuses the whole list, not just that item.
    e.setObject(std::vector<std::string>{"ok", "bad\xff"}, "list");
    EXPECT_FALSE(e.lastError().empty());
    EXPECT_EQ(e.stringForKey("zendrak.Plenvio:calendar_event_title"), "Plan — Ü");
    EXPECT_EQ(e.stringArrayForKey("list"), (std::vector<std::string>{"a", "b c"}));
}

TEST(DefaultsTest, TheFileIsAPropertyListUnderTheConfigurationFolder) {
    UserDefaults::standard().setInteger(7, "k");
    endTurn();
    const std::string path = UserDefaults::standard().filePath();
    EXPECT_EQ(fs::path(path).parent_path(), plenvio_test::home() / "config");
    const std::string bytes = plenvio_test::readText(path);
    plist_t root = nullptr;
    // libplist reads the bytes here, so the check does not rest on the store's own reader.
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    ASSERT_NE(root, nullptr);
    // `k` belongs to `root`, so the one plist_free() at the end covers both.
    plist_t k = plist_dict_get_item(root, "k");
    ASSERT_NE(k, nullptr);
    uint64_t v = 0;
    plist_get_uint_val(k, &v);
    EXPECT_EQ(v, 7u);
    plist_free(root);
}

TEST(DefaultsTest, AHandWrittenXmlFileIsRead) {
    auto suite = UserDefaults::suite(kGroup);
    ASSERT_TRUE(suite);
    // Loading waits for the first read, so a file put in place after suite() is still seen. The
    // store has written nothing here yet, so the test makes the folder itself.
    fs::create_directories(fs::path(suite->filePath()).parent_path());
    plenvio_test::writeText(suite->filePath(), R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>focusObjectID</key><integer>-3</integer>
  <key>focusObjectImage</key><data>AAEC/w==</data>
  <key>focusObjectFolderName</key><string>No context object</string>
  <key>ratio</key><real>0.25</real>
  <key>on</key><true/>
  <key>mixed</key><array><string>a</string><integer>1</integer></array>
  <key>café ✓</key><string>😀 a&#x1F600;&amp;b</string>
</dict></plist>)");
    EXPECT_EQ(suite->integerForKey("focusObjectID"), -3);
    // The base64 text AAEC/w== stands for the bytes 00 01 02 FF, the last padded group giving just
    // one byte.
    EXPECT_EQ(suite->dataForKey("focusObjectImage"), (std::vector<std::uint8_t>{0, 1, 2, 255}));
    EXPECT_EQ(suite->stringForKey("focusObjectFolderName"), "No context object");
    EXPECT_DOUBLE_EQ(suite->doubleForKey("ratio"), 0.25);
    EXPECT_TRUE(suite->boolForKey("on"));
    EXPECT_FALSE(suite->stringArrayForKey("mixed")) << "an array with a non-string item";
    // The character reference to U+1F600 and the escaped ampersand must come back decoded, and the
    // key may hold non-ASCII text too.
    EXPECT_EQ(suite->stringForKey("café ✓"), "😀 a😀&b");
    EXPECT_TRUE(suite->lastError().empty()) << suite->lastError();
}

TEST(DefaultsTest, ASuiteWrittenByOneProcessIsReadByAnother) {
    auto suite = UserDefaults::suite(kGroup);
    ASSERT_TRUE(suite);
    EXPECT_EQ(suite->integerForKey("focusObjectID"), 0);  // loaded here before the writer runs

    const auto image = pngLike(200000);
    // The child sees `image` through its copy of the parent's memory, but what it stores can come
    // back only through the file.
    ASSERT_TRUE(inChildProcess([&] {
        auto s = UserDefaults::suite(kGroup);
        if (!s) return false;
        s->setInteger(4711, "focusObjectID");
        s->setObject(image, "focusObjectImage");
        s->setObject(std::string("Diagram"), "focusObjectDiagamName");
        return s->lastError().empty();
    }));

    // This process keeps what it loaded until it synchronizes.
    EXPECT_EQ(suite->integerForKey("focusObjectID"), 0);
    // synchronize() takes in the file again, so the other process's values replace the 0 read
    // earlier.
    EXPECT_TRUE(suite->synchronize());
    EXPECT_EQ(suite->integerForKey("focusObjectID"), 4711);
    EXPECT_EQ(suite->dataForKey("focusObjectImage"), image);
    EXPECT_EQ(suite->stringForKey("focusObjectDiagamName"), "Diagram");

    // And the other way round: what this process writes, a fresh process reads.
    suite->removeObjectForKey("focusObjectDiagamName");
    suite->setInteger(12, "focusObjectID");
    // The child can see these two changes only once they are in the file; the removal has to be
    // written just like the new number.
    endTurn();
    EXPECT_TRUE(inChildProcess([] {
        auto s = UserDefaults::suite(kGroup);
        return s && s->integerForKey("focusObjectID") == 12 && !s->objectIsPresent("focusObjectDiagamName");
    }));
}

TEST(DefaultsTest, AMissingSuiteReadsAsAbsentAndReadingCreatesNothing) {
    auto suite = UserDefaults::suite("group.never.written");
    ASSERT_TRUE(suite);
    EXPECT_EQ(suite->integerForKey("focusObjectID"), 0);
    EXPECT_FALSE(suite->dataForKey("focusObjectImage"));
    EXPECT_FALSE(suite->stringForKey("focusObjectFolderName"));
    EXPECT_FALSE(suite->objectIsPresent("focusObjectID"));
    EXPECT_TRUE(suite->lastError().empty());
    EXPECT_FALSE(fs::exists(suite->filePath()));
    EXPECT_EQ(UserDefaults::suite("group.never.written"), suite) << "one object per suite";
}

TEST(DefaultsTest, NamesThatCannotNameASuiteGiveNothing) {
    // The names cover an empty one, a step out of the folder, separators, a leading dot, a line
    // break, broken UTF-8, and 300 bytes where common file systems stop at 255.
    for (const std::string& name : {std::string(), std::string("../x"), std::string("a/b"), std::string(".hidden"),
                                    std::string("a\nb"), std::string("a\\b"), std::string(300, 'n'),
                                    std::string("bad\xff")}) {
        EXPECT_FALSE(UserDefaults::suite(name)) << name;
    }
    EXPECT_TRUE(UserDefaults::suite("group.com.zendrak.plenvio"));
}

TEST(DefaultsTest, DamagedValuesReadAsAbsentWithoutACrash) {
    auto suite = UserDefaults::suite(kGroup);
    fs::create_directories(fs::path(suite->filePath()).parent_path());
    plist_t dict = plist_new_dict();
    // Nodes that are set or appended pass to their container, and damagedBinary() frees the whole
    // tree, so nothing is freed by hand here. "NoQcontext" ends up as "No", a NUL and "context".
    plist_dict_set_item(dict, "focusObjectFolderName", plist_new_string("NoQcontext"));  // NUL inside
    plist_dict_set_item(dict, "focusObjectDiagamName", plist_new_string("badZutf8"));    // 0xFF inside
    plist_dict_set_item(dict, "oddQkey", plist_new_string("x"));                         // NUL in a key
    plist_t list = plist_new_array();
    plist_array_append_item(list, plist_new_string("fine"));
    plist_array_append_item(list, plist_new_string("noQt"));
    plist_dict_set_item(dict, "list", list);
    plist_dict_set_item(dict, "focusObjectID", plist_new_uint(77));
    plenvio_test::writeText(suite->filePath(), damagedBinary(dict, {"NoQcontext", "badZutf8", "oddQkey", "noQt"}));

    // A string with a NUL inside reads as absent or cut at the NUL (the parser keeps C
    // strings), never with the NUL; invalid UTF-8 reads as absent.
    auto folder = suite->stringForKey("focusObjectFolderName");
    EXPECT_TRUE(!folder || *folder == "No") << *folder;
    EXPECT_FALSE(suite->stringForKey("focusObjectDiagamName"));
    auto items = suite->stringArrayForKey("list");
    // "noQt" cut at its NUL gives "no"; a list refused as a whole is accepted as well.
    EXPECT_TRUE(!items || *items == (std::vector<std::string>{"fine", "no"}));
    EXPECT_FALSE(suite->boolForKey("focusObjectFolderName"));
    EXPECT_EQ(suite->integerForKey("focusObjectID"), 77) << "the sound values still read";

    // Writing the whole dictionary back, odd key included, must not crash either.
    suite->setInteger(78, "focusObjectID");
    EXPECT_TRUE(suite->lastError().empty()) << suite->lastError();
    EXPECT_TRUE(suite->synchronize());
    EXPECT_EQ(suite->integerForKey("focusObjectID"), 78);
}

TEST(DefaultsTest, AFailedWriteIsReportedKeepsTheOldFileAndIsRetriedBySynchronize) {
    UserDefaults& d = UserDefaults::standard();
    d.setInteger(1, "count");
    endTurn();
    const std::string before = plenvio_test::readText(d.filePath());

    // Returning true makes the write fail at that stage. The new content has not replaced the old
    // file yet, so the old bytes must still be there afterwards.
    platform::AtomicFile::setFaultHook([](platform::AtomicFile::Stage s) {
        return s == platform::AtomicFile::Stage::BeforeRename;
    });
    d.setInteger(2, "count");
    endTurn();
    EXPECT_FALSE(d.lastError().empty());
    EXPECT_EQ(d.integerForKey("count"), 2) << "the value stays in memory";
    EXPECT_EQ(plenvio_test::readText(d.filePath()), before);
    EXPECT_FALSE(d.synchronize()) << "still failing";

    platform::AtomicFile::setFaultHook(nullptr);
    // No setter runs after the failure, so synchronize() alone has to write the 2; the reset then
    // makes sure it is read from the file.
    EXPECT_TRUE(d.synchronize());
    platform::resetProcessState();
    EXPECT_EQ(UserDefaults::standard().integerForKey("count"), 2);
}

// Setting what the file holds writes nothing (a quit stores every setting, and each write
// waits for the disk), so what another process wrote meanwhile stays; any change, and the
// retry of a write that failed, still writes. The changes of one turn are written once.
TEST(DefaultsTest, AValueTheFileHoldsIsNotWrittenAgain) {
    UserDefaults& d = UserDefaults::standard();
    // The same `n` gives the same six values, so a second call changes nothing; going from 2 to 3
    // changes only the flag and the count.
    const auto setAll = [&d](int64_t n) {
        d.setObject(std::string("Plan — Ü"), "text");
        d.setBool(n % 2 == 0, "flag");
        d.setInteger(n, "count");
        d.setDouble(2.5, "real");
        d.setObject(pngLike(300), "data");
        d.setObject(std::vector<std::string>{"a", "b c"}, "list");
    };
    setAll(2);
    endTurn();
    int writes = 0;
    // Returning false lets the write go on, and looking at a single stage counts each write once.
    // The hook refers to the local `writes`, so it must be cleared before the test ends.
    platform::AtomicFile::setFaultHook([&writes](platform::AtomicFile::Stage s) {
        if (s == platform::AtomicFile::Stage::BeforeRename) ++writes;
        return false;
    });
    setAll(2);
    endTurn();
    EXPECT_EQ(writes, 0);
    // -0.0 == 0.0 in C++, so a plain comparison would miss the second change. The new key makes
    // one write and the change of sign another, hence 2.
    d.setDouble(-0.0, "zero");
    endTurn();
    d.setDouble(0.0, "zero");  // written as another value
    endTurn();
    EXPECT_EQ(writes, 2);
    setAll(3);
    // With these two, four keys differ from the file (flag, count, list and text), yet the turn
    // makes a single write.
    d.setObject(std::vector<std::string>{"a", "b"}, "list");
    d.setObject(std::string("Plan"), "text");
    EXPECT_EQ(writes, 2) << "written at the end of the turn";
    EXPECT_EQ(d.stringForKey("text"), "Plan") << "read back at once";
    endTurn();
    EXPECT_EQ(writes, 3) << "once for the turn";
    EXPECT_EQ(UserDefaults::standard().integerForKey("count"), 3);

    // Another process changes the file; setting a value it holds leaves that change alone.
    ASSERT_TRUE(inChildProcess([] {
        UserDefaults::standard().setInteger(7, "theirs");
        return true;
    }));
    d.setInteger(3, "count");
    endTurn();
    EXPECT_EQ(writes, 3);
    platform::AtomicFile::setFaultHook(nullptr);
    platform::resetProcessState();
    EXPECT_EQ(UserDefaults::standard().integerForKey("theirs"), 7);

    // A write that failed is tried again by the same value.
    UserDefaults& e = UserDefaults::standard();
    platform::AtomicFile::setFaultHook([](platform::AtomicFile::Stage s) {
        return s == platform::AtomicFile::Stage::BeforeRename;
    });
    e.setInteger(4, "count");
    endTurn();
    EXPECT_FALSE(e.lastError().empty());
    platform::AtomicFile::setFaultHook(nullptr);
    // The 4 is what the failed call already asked for, so comparing with the value in memory alone
    // would skip this call. The failure has to be remembered for the retry to happen.
    e.setInteger(4, "count");
    endTurn();
    EXPECT_TRUE(e.lastError().empty()) << e.lastError();
    platform::resetProcessState();
    EXPECT_EQ(UserDefaults::standard().integerForKey("count"), 4);
}

TEST(DefaultsTest, TheResetForgetsTheStandardDefaultsAndTheirHome) {
    UserDefaults& d = UserDefaults::standard();
    d.setInteger(5, "zendrak.Plenvio:default_time_units");
    const fs::path elsewhere = plenvio_test::home() / "elsewhere";
    plenvio_test::ScopedEnv env("PLENVIO_HOME", elsewhere.string());
    EXPECT_EQ(d.integerForKey("zendrak.Plenvio:default_time_units"), 5) << "cached until the reset";
    // The 5 belongs to the old home and must not follow to the new one, where no file exists yet,
    // hence the 0 below.
    platform::resetProcessState();
    // The reset clears the object in place. `d` is used again after it and would dangle if a new
    // object took over.
    EXPECT_EQ(&UserDefaults::standard(), &d) << "references stay valid";
    EXPECT_EQ(d.integerForKey("zendrak.Plenvio:default_time_units"), 0);
    EXPECT_EQ(fs::path(d.filePath()).parent_path(), elsewhere / "config");
}
