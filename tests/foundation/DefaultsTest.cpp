#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/archives/BinaryPlistCheck.h"
#include "platform/foundation/archives/BinaryPlistReader.h"
#include "platform/foundation/archives/BinaryPlistWriter.h"
#include "platform/foundation/archives/XmlPlistCheck.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "tests/common/ExpandingPlist.h"
#include "tests/common/OddFiles.h"
#include "tests/common/RunProgram.h"
#include "tests/common/TestHome.h"
#include "tests/foundation/FileTestSupport.h"
#include "tests/foundation/PlistBytes.h"

namespace fs = std::filesystem;
using platform::UserDefaults;

namespace {

constexpr const char* kGroup = "group.com.zendrak.plenvio";

std::vector<std::uint8_t> pngLike(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return v;
}

// The end of a turn of the main loop, where the changes made in it are written.
void endTurn() { platform::RunLoop::main().runUntilIdle(); }

// Runs `body` in a child process with its own fresh process state, which quits as the
// application does; true when it returned true.
bool inChildProcess(const std::function<bool()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        platform::resetProcessState();
        const bool done = body();
        UserDefaults::writeAllPending();
        _exit(done ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A binary property list of `dict` in which, inside each of the `marked` strings, 'Q' is
// turned into NUL and 'Z' into 0xFF: keys and strings that no well-behaved writer makes.
std::string damagedBinary(plist_t dict, const std::vector<std::string>& marked) {
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &bin, &length);
    std::string out(bin, length);
    plist_to_bin_free(bin);
    plist_free(dict);
    for (const auto& text : marked) {
        std::size_t at = out.find(text);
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
    d.setInteger(INT64_MAX, "big");
    d.setDouble(2.5, "real");
    d.setObject(pngLike(3000), "data");
    d.setObject(std::vector<std::string>{"a", "b c"}, "list");
    d.setInteger(1, "gone");
    d.removeObjectForKey("gone");

    platform::resetProcessState();  // a fresh process state must read the file
    UserDefaults& e = UserDefaults::standard();
    EXPECT_EQ(e.stringForKey("zendrak.Plenvio:calendar_event_title"), "Plan — Ü");
    EXPECT_TRUE(e.boolForKey("zendrak.Plenvio:gantt_skip_wr_section"));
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
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    ASSERT_NE(root, nullptr);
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
    EXPECT_EQ(suite->dataForKey("focusObjectImage"), (std::vector<std::uint8_t>{0, 1, 2, 255}));
    EXPECT_EQ(suite->stringForKey("focusObjectFolderName"), "No context object");
    EXPECT_DOUBLE_EQ(suite->doubleForKey("ratio"), 0.25);
    EXPECT_TRUE(suite->boolForKey("on"));
    EXPECT_FALSE(suite->stringArrayForKey("mixed")) << "an array with a non-string item";
    EXPECT_EQ(suite->stringForKey("café ✓"), "😀 a😀&b");
    EXPECT_TRUE(suite->lastError().empty()) << suite->lastError();
}

TEST(DefaultsTest, ASuiteWrittenByOneProcessIsReadByAnother) {
    auto suite = UserDefaults::suite(kGroup);
    ASSERT_TRUE(suite);
    EXPECT_EQ(suite->integerForKey("focusObjectID"), 0);  // loaded here before the writer runs

    const auto image = pngLike(200000);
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
    EXPECT_TRUE(suite->synchronize());
    EXPECT_EQ(suite->integerForKey("focusObjectID"), 4711);
    EXPECT_EQ(suite->dataForKey("focusObjectImage"), image);
    EXPECT_EQ(suite->stringForKey("focusObjectDiagamName"), "Diagram");

    // And the other way round: what this process writes, a fresh process reads.
    suite->removeObjectForKey("focusObjectDiagamName");
    suite->setInteger(12, "focusObjectID");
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
    for (const std::string& name : {std::string(), std::string("../x"), std::string("a/b"), std::string(".hidden"),
                                    std::string("a\nb"), std::string("a\\b"), std::string(300, 'n'),
                                    std::string("bad\xff")}) {
        EXPECT_FALSE(UserDefaults::suite(name)) << name;
    }
    EXPECT_TRUE(UserDefaults::suite("group.com.zendrak.plenvio"));
}

namespace {

// {"focusObjectID": [[[...]]]} nested `levels` deep: a few bytes a level, enough to exhaust
// the stack of a reader that recurses per level.
std::string deepBinaryList(int levels) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    const std::uint64_t count = static_cast<std::uint64_t>(levels) + 2;
    auto ref = [&](std::uint64_t r) {
        for (int i = 3; i >= 0; --i) out += static_cast<char>((r >> (8 * i)) & 0xff);
    };
    offsets.push_back(out.size());
    out += '\xD1';  // a dictionary of one key (object 1) and its value (object 2)
    ref(1);
    ref(2);
    offsets.push_back(out.size());
    out += "\x5D" "focusObjectID";
    for (int i = 0; i < levels; ++i) {
        offsets.push_back(out.size());
        if (i + 1 == levels) {
            out += '\xA0';
        } else {
            out += '\xA1';  // an array of one: the next level
            ref(3 + static_cast<std::uint64_t>(i));
        }
    }
    const std::uint64_t table = out.size();
    for (std::uint64_t o : offsets)
        for (int i = 3; i >= 0; --i) out += static_cast<char>((o >> (8 * i)) & 0xff);
    std::string trailer(32, '\0');
    trailer[6] = 4;  // offset size
    trailer[7] = 4;  // reference size
    for (int i = 0; i < 8; ++i) trailer[8 + i] = static_cast<char>((count >> (8 * (7 - i))) & 0xff);
    for (int i = 0; i < 8; ++i) trailer[24 + i] = static_cast<char>((table >> (8 * (7 - i))) & 0xff);
    return out + trailer;
}

std::string deepXmlList(int levels) {
    std::string out = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>focusObjectID</key>";
    for (int i = 0; i < levels; ++i) out += "<array>";
    for (int i = 0; i < levels; ++i) out += "</array>";
    return out + "</dict></plist>";
}

// An XML list of `entries` beside {"focusObjectID": 5}.
std::string xmlDict(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
           "<key>focusObjectID</key><integer>5</integer>" +
           entries + "</dict></plist>";
}

// The group's suite in a fresh process state, its file holding `bytes` and no copy kept
// aside under `asideSuffix` yet.
std::shared_ptr<UserDefaults> freshSuiteHolding(const std::string& bytes, const std::string& asideSuffix) {
    platform::resetProcessState();
    auto suite = UserDefaults::suite(kGroup);
    const std::string path = suite->filePath();
    fs::create_directories(fs::path(path).parent_path());
    fs::remove(path + asideSuffix);
    plenvio_test::writeText(path, bytes);
    return suite;
}

}  // namespace

TEST(DefaultsTest, ADamagedFileReadsAsEmptyIsReportedAndIsKeptAsideAtTheNextWrite) {
    // A valid binary list, cut short.
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "focusObjectID", plist_new_uint(5));
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &bin, &length);
    const std::string truncated(bin, length / 2);
    plist_to_bin_free(bin);
    plist_free(dict);

    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"garbage", "\x01\x02not a plist at all\xff\xfe"},
        {"empty", ""},
        {"truncated binary", truncated},
        {"binary header only", "bplist00"},
        {"array root", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>"},
        {"unclosed xml", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>focusObjectID</key><integer>5"},
        // Nested past any settings file: refused before the reader can run out of stack.
        {"deeply nested binary", deepBinaryList(200000)},
        {"deeply nested xml", deepXmlList(200000)},
        // Text libplist's binary form would cut: keys that differ after a stray byte became one
        // (other.int = 1, café = "x"), and were written back so.
        {"ill-formed UTF-8 in xml keys",
         xmlDict("<key>other.int\xff" "A</key><integer>1</integer><key>other.int\xff" "B</key><integer>2</integer>"
                 "<key>caf\xc3\xa9\xffZ</key><string>x</string>")},
        {"ill-formed UTF-8 in an xml value", xmlDict("<key>other.text</key><string>caf\xc3\xa9\xff tail</string>")},
        {"an overlong form in xml", xmlDict("<key>other.text</key><string>a\xc0\x80tail</string>")},
        {"a NUL byte in xml", xmlDict(std::string("<key>other.text</key><string>a") + '\0' + "tail</string>")},
    };
    for (const auto& c : cases) {
        auto suite = freshSuiteHolding(c.bytes, ".damaged");
        const std::string path = suite->filePath();

        EXPECT_EQ(suite->integerForKey("focusObjectID"), 0) << c.what;
        EXPECT_FALSE(suite->lastError().empty()) << c.what;

        suite->setInteger(9, "focusObjectID");
        endTurn();
        EXPECT_EQ(plenvio_test::readText(path + ".damaged"), c.bytes) << c.what;
        EXPECT_TRUE(suite->synchronize()) << c.what;
        EXPECT_EQ(suite->integerForKey("focusObjectID"), 9) << c.what;
        EXPECT_TRUE(suite->lastError().empty()) << c.what;
    }
}

// A settings file is bounded before it is read: a FIFO or a link to a device is refused
// without being opened, a sparse file of 1.5 GB without a byte read (it once held the start for
// a minute and 1.5 GB of memory). Each reads as empty, is said in the log, and is moved aside by
// the next write (a name of its own for one past the bound, a number added for a name already
// taken), so nothing the user had is written over.
TEST(DefaultsTest, AFileThatIsNoRegularFileOrPastItsBoundIsNotReadAndIsKeptAside) {
    const std::uint64_t sparse = std::uint64_t{3} << 29;  // 1.5 GB
    for (const bool standard : {true, false}) {
        for (const auto& kind : plenvio_test::oddFiles(sparse)) {
            SCOPED_TRACE(std::string(kind.what) + (standard ? " as defaults.plist" : " as the suite's file"));
            platform::resetProcessState();
            std::shared_ptr<UserDefaults> suite = standard ? nullptr : UserDefaults::suite(kGroup);
            UserDefaults& d = standard ? UserDefaults::standard() : *suite;
            const std::string path = d.filePath();
            fs::create_directories(fs::path(path).parent_path());
            const bool tooLarge = std::string(kind.reason) == "larger than";
            const std::string aside = path + (tooLarge ? ".too-large" : ".damaged");
            // An earlier copy kept aside stays as it is.
            plenvio_test::writeText(aside, "kept before");
            fs::remove(path);
            ASSERT_TRUE(kind.make(path));

            platform::log::Capture log;
            EXPECT_EQ(d.integerForKey("focusObjectID"), 0);
            EXPECT_NE(d.lastError().find(kind.reason), std::string::npos) << d.lastError();
            EXPECT_TRUE(log.contains(kind.reason));
            if (tooLarge) {
                EXPECT_NE(d.lastError().find("larger than 16 MB"), std::string::npos) << d.lastError();
            }

            d.setInteger(9, "focusObjectID");
            endTurn();
            EXPECT_TRUE(d.lastError().empty()) << d.lastError();
            EXPECT_EQ(plenvio_test::readText(aside), "kept before");
            std::error_code ec;
            EXPECT_TRUE(fs::exists(fs::symlink_status(aside + "-2", ec))) << "the refused file, kept aside";
            if (tooLarge) {
                EXPECT_EQ(fs::file_size(aside + "-2"), sparse);
            }
            EXPECT_TRUE(log.contains("was kept as " + aside + "-2"));
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path, ec))) << "a fresh file in its place";
            EXPECT_TRUE(d.synchronize());
            EXPECT_EQ(d.integerForKey("focusObjectID"), 9);
            fs::remove(aside);
            fs::remove(aside + "-2");
        }
    }
}

// A settings file is bounded by what it expands to, not only by its bytes: 60,000 one-byte
// references to one array of three (60 KB) would be 240,000 values once read (2 million of
// them, 2 MB, were 8 million nodes: ten minutes and 1.2 GB). Past kMaxValues the file is not
// read, and the next write keeps it aside as one too large; within it, it reads.
TEST(DefaultsTest, AFileThatExpandsPastItsBoundIsNotReadAndIsKeptAsideAsTooLarge) {
    const std::uint32_t atBound = (UserDefaults::kMaxValues - 3) / 4;  // a dictionary, its key and array
    std::string manyElements = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>focusObjectID</key><array>";
    for (std::uint64_t i = 0; i + 3 < UserDefaults::kMaxValues; ++i) manyElements += "<true/>";
    struct Case {
        const char* what;
        std::string bytes;
        bool read;
    };
    const Case cases[] = {
        {"shared array, at the bound", plenvio_test::expandingBinaryPlist(atBound), true},
        {"shared array, past the bound", plenvio_test::expandingBinaryPlist(60'000), false},
        {"xml, at the bound", manyElements + "</array></dict></plist>", true},
        {"xml, past the bound", manyElements + "<true/></array></dict></plist>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto suite = freshSuiteHolding(c.bytes, ".too-large");
        const std::string path = suite->filePath();

        EXPECT_EQ(suite->objectIsPresent("focusObjectID"), c.read);
        if (c.read) {
            EXPECT_TRUE(suite->lastError().empty()) << suite->lastError();
            continue;
        }
        EXPECT_NE(suite->lastError().find("expands to more than 200000 values"), std::string::npos) << suite->lastError();
        suite->setInteger(9, "focusObjectID");
        endTurn();
        EXPECT_EQ(plenvio_test::readText(path + ".too-large"), c.bytes);
        EXPECT_TRUE(suite->synchronize());
        EXPECT_EQ(suite->integerForKey("focusObjectID"), 9);
    }
}

// A file the reader takes can always take the program's settings: one brought to the bound by
// another program (200,000 values) was read, but every setting changed after it was refused,
// at every start. Now what takes the most room is left out of the file when a change would
// pass the bound, the file as it stood kept aside, and the settings, small entries of others
// among them, stay.
TEST(DefaultsTest, AFileAtItsBoundTakesTheSettingsChangedAfterIt) {
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>other.app:small</key><string>kept</string>"
                      "<key>zendrak.Plenvio:inspector_page</key><integer>3</integer><key>other.app:bulk</key><array>";
    for (std::uint64_t i = 0; i + 7 < UserDefaults::kMaxValues; ++i) xml += "<true/>";  // 200,000 values in all
    xml += "</array></dict></plist>";
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"xml", xml},
        {"binary", plenvio_test::expandingBinaryPlist((UserDefaults::kMaxValues - 3) / 4, "other.app:bulk")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto suite = freshSuiteHolding(c.bytes, ".too-large");
        const std::string path = suite->filePath();
        ASSERT_TRUE(suite->objectIsPresent("other.app:bulk")) << suite->lastError();

        platform::log::Capture log;
        suite->setObject(std::string("{n} ({f})"), "zendrak.Plenvio:calendar_event_title");
        suite->setInteger(4, "zendrak.Plenvio:inspector_page");
        suite->setBool(true, "zendrak.Plenvio:calendar_event_post");
        endTurn();
        EXPECT_TRUE(suite->lastError().empty()) << suite->lastError();
        EXPECT_TRUE(log.contains("were left out of it")) << "said in the log";
        EXPECT_EQ(plenvio_test::readText(path + ".too-large"), c.bytes) << "the file as it stood, kept";

        platform::resetProcessState();  // what the next start reads
        auto next = UserDefaults::suite(kGroup);
        EXPECT_EQ(next->stringForKey("zendrak.Plenvio:calendar_event_title"), "{n} ({f})");
        EXPECT_EQ(next->integerForKey("zendrak.Plenvio:inspector_page"), 4);
        EXPECT_TRUE(next->boolForKey("zendrak.Plenvio:calendar_event_post"));
        EXPECT_FALSE(next->objectIsPresent("other.app:bulk"));
        if (c.what == std::string("xml")) {
            EXPECT_EQ(next->stringForKey("other.app:small"), "kept");
        }
        EXPECT_TRUE(next->lastError().empty()) << next->lastError();
    }
}

namespace {

using Ref = platform::BinaryPlistWriter::Ref;

// A binary list written as another program would: `fill` adds the root's entries.
std::string listOf(const std::function<void(platform::BinaryPlistWriter&, std::vector<Ref>&, std::vector<Ref>&)>& fill) {
    platform::BinaryPlistWriter w;
    std::vector<Ref> keys, values;
    fill(w, keys, values);
    const auto bytes = w.finish(w.dictionary(keys, values));
    return std::string(bytes.begin(), bytes.end());
}

Ref stringList(platform::BinaryPlistWriter& w, const std::string& prefix, int count) {
    std::vector<Ref> items;
    for (int i = 0; i < count; ++i) items.push_back(w.string(prefix + std::to_string(i)));
    return w.array(items);
}

// {"other.app:tree": [[[..."leaf"...]]] `arrays` deep, "zendrak.Plenvio:inspector_page": 2}.
std::string nestedXml(int arrays) {
    std::string out = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>other.app:tree</key>";
    for (int i = 0; i < arrays; ++i) out += "<array>";
    out += "<string>leaf</string>";
    for (int i = 0; i < arrays; ++i) out += "</array>";
    return out + "<key>zendrak.Plenvio:inspector_page</key><integer>2</integer></dict></plist>";
}

// A file's bytes as another reader (libplist) takes them; null when it does not.
plist_t parsed(const std::string& bytes) {
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    return root;
}

// Whether Python's plistlib reads each list of `paths`: '1' or '0' for each, in one run (python
// takes a second or two to start on a loaded machine); empty when python3 did not run.
std::string plistlibReads(const std::vector<std::string>& paths) {
    const std::string verdicts = plenvio_test::home() / "plistlib-verdicts";
    std::vector<std::string> args{"python3", "-c",
                                  "import plistlib, sys\n"
                                  "out = ''\n"
                                  "for path in sys.argv[2:]:\n"
                                  "    try:\n"
                                  "        plistlib.load(open(path, 'rb'))\n"
                                  "        out += '1'\n"
                                  "    except Exception:\n"
                                  "        out += '0'\n"
                                  "open(sys.argv[1], 'w').write(out)\n",
                                  verdicts};
    args.insert(args.end(), paths.begin(), paths.end());
    if (plenvio_test::runProgram("/usr/bin/env", args) != 0) return {};
    return plenvio_test::readText(verdicts);
}

// An entry of a binary list's root dictionary as the list stores it: its key and value (scalars
// byte for byte, a container as its kind, its count and what it holds).
struct StoredEntry {
    bool own = false;  // the key is the program's
    std::string form;
    bool operator<(const StoredEntry& other) const { return form < other.form; }
    bool operator==(const StoredEntry& other) const { return form == other.form; }
};

void appendStoredForm(const platform::BinaryPlistReader& reader, platform::BinaryPlistReader::Index at, std::string& out) {
    using Kind = platform::BinaryPlistReader::Kind;
    platform::BinaryPlistReader::Object o;
    if (!reader.object(at, o)) {
        out += "?";
        return;
    }
    if (o.kind != Kind::Array && o.kind != Kind::Dictionary) {
        out += reader.scalarBytes(at, o);  // its marker and count tell where it ends
        return;
    }
    out += static_cast<char>(o.marker & 0xF0);
    out.append(reinterpret_cast<const char*>(&o.count), sizeof o.count);
    for (std::uint64_t i = 0; i < (o.kind == Kind::Dictionary ? 2 * o.count : o.count); ++i)
        appendStoredForm(reader, reader.item(o, i), out);
}

// Other programs' entries of a list (XML read as libplist converts it), sorted.
std::vector<StoredEntry> othersOf(const std::string& bytes) {
    std::string list = bytes;
    if (!bytes.starts_with("bplist00")) {
        plist_t root = nullptr;
        plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
        if (!root) return {};
        const auto binary = archive_test::toBinary(root);
        list.assign(binary.begin(), binary.end());
    }
    platform::BinaryPlistReader reader;
    platform::BinaryPlistReader::Object top;
    std::vector<StoredEntry> out;
    if (!reader.open(reinterpret_cast<const std::uint8_t*>(list.data()), list.size()).empty() ||
        !reader.object(reader.top(), top))
        return out;
    std::string scratch;
    for (std::uint64_t i = 0; i < top.count; ++i) {
        std::string_view text;
        reader.keyText(reader.item(top, i), text, scratch);
        if (text.starts_with(UserDefaults::kOwnKeyPrefix)) continue;
        StoredEntry e;
        appendStoredForm(reader, reader.item(top, i), e.form);
        appendStoredForm(reader, reader.item(top, top.count + i), e.form);
        out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// The reader and the writer keep one nesting bound: a list at it is read in both forms, one
// level past it in neither (the XML check took 64 levels and the binary one 32, so a file
// 33-64 deep was read and never written again).
TEST(DefaultsTest, TheXmlAndTheBinaryChecksTakeTheSameNesting) {
    const int atBound = static_cast<int>(platform::archive_format::kMaxPlistNesting) - 2;  // the root and the leaf
    for (const int arrays : {atBound, atBound + 1}) {
        SCOPED_TRACE(arrays);
        const std::string xml = nestedXml(arrays);
        const auto* x = reinterpret_cast<const std::uint8_t*>(xml.data());
        const bool xmlTaken = platform::archive_format::checkXmlPlistShape(x, xml.size()).empty();
        plist_t root = nullptr;
        plist_from_memory(xml.data(), static_cast<uint32_t>(xml.size()), &root);
        ASSERT_NE(root, nullptr);
        char* bin = nullptr;
        uint32_t length = 0;
        plist_to_bin(root, &bin, &length);
        plist_free(root);
        const bool binaryTaken =
            platform::archive_format::checkBinaryPlistShape(reinterpret_cast<const std::uint8_t*>(bin), length).empty();
        plist_to_bin_free(bin);
        EXPECT_EQ(xmlTaken, arrays == atBound);
        EXPECT_EQ(binaryTaken, xmlTaken);
    }
}

// A settings file the program reads takes a changed setting at the start and keeps it past the
// quit: one nested 40 levels deep (read, but never written again), one at the values' bound
// whose largest entry is the program's own list (the trim took it with another program's and
// kept 39,997 small foreign keys), one of another program's 95,000 keys (each of the 27
// changes of a start re-encoded it: 12-18 s; now the changes of a turn are one write), one
// mostly of another program's long keys (the trim weighed a key read from the file as a few
// bytes, so the file looked small to it and the write was refused instead of trimmed), and one
// of the program's own keys just under 16 MB (the trim weighed an entry below what the writer
// spends, so no change was ever written again). Every other program's entry comes back as it
// was stored: keys that read as one text (each was merged into the first), a set (written as
// an array). libplist reads every file written, and plistlib reads it as it read the file read
// (it refuses sets and surrogates without their pair).
TEST(DefaultsTest, AFileTheReaderTakesKeepsTheSettingsChangedAtTheStart) {
    const std::string ownList = "zendrak.Plenvio:cloud_document_states";
    std::vector<std::string> seen;
    for (int i = 0; i < 20'000; ++i) seen.push_back("seen-" + std::to_string(i));
    constexpr int kLongKeys = 12;
    const auto longKey = [](int i) { return "other.app:" + std::string(std::size_t{1} << 20, static_cast<char>('a' + i)); };
    const std::vector<std::uint8_t> picture(std::size_t{6} << 20, 7);
    // The program's own keys with 260 bytes each, to just under the bound.
    constexpr int kOwnKeys = 54'000;
    const auto ownKey = [](int i) {
        char name[40];
        std::snprintf(name, sizeof name, "zendrak.Plenvio:cache_%05d", i);
        return std::string(name);
    };
    const std::vector<std::uint8_t> cover = pngLike(300'000);
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(UserDefaults&)> start;  // the changes of the start's turn
        std::function<void(UserDefaults&, plist_t)> check;  // after the quit, with the file as libplist reads it
        bool trimmed;
    };
    const Case cases[] = {
        {"nested 40 deep", nestedXml(40), [](UserDefaults& d) { d.setInteger(3, "zendrak.Plenvio:inspector_page"); },
         [](UserDefaults& d, plist_t root) {
             EXPECT_EQ(d.integerForKey("zendrak.Plenvio:inspector_page"), 3);
             plist_t node = plist_dict_get_item(root, "other.app:tree");
             for (int i = 0; i < 40 && node; ++i) node = plist_array_get_item(node, 0);
             ASSERT_NE(node, nullptr) << "another program's entry, kept whole";
             uint64_t n = 0;
             EXPECT_EQ(std::string(plist_get_string_ptr(node, &n)), "leaf");
         },
         false},
        {"the program's own list the largest at the bound",
         listOf([&](platform::BinaryPlistWriter& w, std::vector<Ref>& keys, std::vector<Ref>& values) {
             keys.push_back(w.string(ownList));
             values.push_back(stringList(w, "document-", 60'000));
             keys.push_back(w.string("other.app:history"));
             values.push_back(stringList(w, "step-", 50'000));
             for (int i = 0; i < 40'000; ++i) {
                 keys.push_back(w.string("other.app:k" + std::to_string(i)));
                 values.push_back(w.integer(i));
             }
         }),
         [&](UserDefaults& d) { d.setObject(seen, "zendrak.Plenvio:cloud_document_seen"); },
         [&](UserDefaults& d, plist_t) {
             EXPECT_EQ(d.stringArrayForKey(ownList).value_or(std::vector<std::string>{}).size(), 60'000u);
             EXPECT_EQ(d.stringArrayForKey("zendrak.Plenvio:cloud_document_seen"), seen);
             EXPECT_FALSE(d.objectIsPresent("other.app:history")) << "another program's bulk goes first";
             int small = 0;
             for (int i = 0; i < 40'000; ++i) small += d.objectIsPresent("other.app:k" + std::to_string(i)) ? 1 : 0;
             EXPECT_GT(small, 0);
             EXPECT_LT(small, 20'000) << "down to half the bound";
         },
         true},
        {"another program's 95,000 keys",
         listOf([](platform::BinaryPlistWriter& w, std::vector<Ref>& keys, std::vector<Ref>& values) {
             for (int i = 0; i < 95'000; ++i) {
                 keys.push_back(w.string("com.example.other:key_" + std::to_string(i)));
                 values.push_back(w.integer(i));
             }
         }),
         [](UserDefaults& d) {
             for (int i = 0; i < 27; ++i) d.setInteger(100 + i, "zendrak.Plenvio:start_" + std::to_string(i));
         },
         [](UserDefaults& d, plist_t root) {
             for (int i = 0; i < 27; ++i) EXPECT_EQ(d.integerForKey("zendrak.Plenvio:start_" + std::to_string(i)), 100 + i);
             EXPECT_EQ(plist_dict_get_size(root), 95'027u);
             EXPECT_EQ(d.integerForKey("com.example.other:key_94999"), 94'999);
         },
         false},
        {"another program's 1 MB keys",
         listOf([&](platform::BinaryPlistWriter& w, std::vector<Ref>& keys, std::vector<Ref>& values) {
             for (int i = 0; i < kLongKeys; ++i) {
                 keys.push_back(w.string(longKey(i)));
                 values.push_back(w.integer(i));
             }
         }),
         [&](UserDefaults& d) { d.setObject(picture, "zendrak.Plenvio:cover_picture"); },
         [&](UserDefaults& d, plist_t) {
             EXPECT_EQ(d.dataForKey("zendrak.Plenvio:cover_picture"), picture);
             int kept = 0;
             for (int i = 0; i < kLongKeys; ++i) kept += d.objectIsPresent(longKey(i)) ? 1 : 0;
             EXPECT_LT(kept, 3) << "down to half the bound";
         },
         true},
        {"another program's keys that read as one text",
         listOf([](platform::BinaryPlistWriter& w, std::vector<Ref>& keys, std::vector<Ref>& values) {
             // UTF-16 with a surrogate without its pair: both read as U+FFFD "A".
             keys.push_back(w.encoded(std::string("\x62\xD8\x00\x00\x41", 5)));
             values.push_back(w.string("first"));
             keys.push_back(w.encoded(std::string("\x62\xD8\x01\x00\x41", 5)));
             values.push_back(w.string("second"));
             for (const char* key : {"other.app:twice", "zendrak.Plenvio:twice"}) {
                 for (int i = 1; i <= 2; ++i) {
                     keys.push_back(w.string(key));
                     values.push_back(w.integer(i));
                 }
             }
         }),
         [](UserDefaults& d) {
             d.setInteger(3, "zendrak.Plenvio:inspector_page");
             d.removeObjectForKey("zendrak.Plenvio:twice");
         },
         [](UserDefaults& d, plist_t) {
             EXPECT_EQ(d.integerForKey("zendrak.Plenvio:inspector_page"), 3);
             EXPECT_EQ(d.stringForKey("\xEF\xBF\xBD" "A"), "first") << "a look-up finds the first";
             EXPECT_EQ(d.integerForKey("other.app:twice"), 1);
             EXPECT_FALSE(d.objectIsPresent("zendrak.Plenvio:twice")) << "removed with every entry of it";
         },
         false},
        {"another program's sets",
         listOf([](platform::BinaryPlistWriter& w, std::vector<Ref>& keys, std::vector<Ref>& values) {
             const Ref tags[] = {w.string("a"), w.string("b"), w.integer(1)};
             keys.push_back(w.string("other.app:tags"));
             values.push_back(w.set(tags));
             const Ref inner[] = {w.integer(2)};
             const Ref outer[] = {w.set(inner)};
             keys.push_back(w.string("other.app:nested"));
             values.push_back(w.array(outer));
         }),
         [](UserDefaults& d) { d.setInteger(3, "zendrak.Plenvio:inspector_page"); },
         [](UserDefaults& d, plist_t) { EXPECT_EQ(d.integerForKey("zendrak.Plenvio:inspector_page"), 3); },
         false},
        {"the program's own keys to just under 16 MB",
         listOf([&](platform::BinaryPlistWriter& w, std::vector<Ref>& keys, std::vector<Ref>& values) {
             std::vector<std::uint8_t> bytes(260, 1);
             for (int i = 0; i < kOwnKeys; ++i) {
                 std::memcpy(bytes.data(), &i, sizeof i);
                 keys.push_back(w.string(ownKey(i)));
                 values.push_back(w.data(bytes.data(), bytes.size()));
             }
         }),
         [&](UserDefaults& d) { d.setObject(cover, "zendrak.Plenvio:cover_picture"); },
         [&](UserDefaults& d, plist_t) {
             EXPECT_EQ(d.dataForKey("zendrak.Plenvio:cover_picture"), cover);
             int kept = 0;
             for (int i = 0; i < kOwnKeys; ++i) kept += d.objectIsPresent(ownKey(i)) ? 1 : 0;
             EXPECT_GT(kept, kOwnKeys - 1'000) << "as many as it takes to fit, no more";
             EXPECT_LT(kept, kOwnKeys);
             d.setObject(pngLike(300'001), "zendrak.Plenvio:cover_picture");
             endTurn();
             EXPECT_TRUE(d.lastError().empty()) << "and so does the next change: " << d.lastError();
         },
         true},
    };
    std::vector<std::string> toPlistlib;  // by case: the file read, the file written
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::resetProcessState();
        UserDefaults& d = UserDefaults::standard();
        const std::string path = d.filePath();
        fs::create_directories(fs::path(path).parent_path());
        fs::remove(path + ".too-large");
        plenvio_test::writeText(path, c.bytes);
        ASSERT_LE(c.bytes.size(), UserDefaults::kMaxFileBytes);
        ASSERT_FALSE(d.stringForKey("zendrak.Plenvio:calendar_event_title"));  // the start reads
        ASSERT_TRUE(d.lastError().empty()) << d.lastError();

        int writes = 0;
        platform::AtomicFile::setFaultHook([&writes](platform::AtomicFile::Stage s) {
            if (s == platform::AtomicFile::Stage::BeforeRename) ++writes;
            return false;
        });
        c.start(d);
        endTurn();
        platform::AtomicFile::setFaultHook(nullptr);
        EXPECT_EQ(writes, 1) << "the changes of a turn, written once";
        EXPECT_TRUE(d.lastError().empty()) << d.lastError();
        EXPECT_EQ(fs::exists(path + ".too-large"), c.trimmed);
        if (c.trimmed) {
            EXPECT_TRUE(plenvio_test::readText(path + ".too-large") == c.bytes) << "the file as it stood, kept";
        }

        UserDefaults::writeAllPending();  // the quit
        platform::resetProcessState();
        const std::string written = plenvio_test::readText(path);
        plist_t root = parsed(written);
        ASSERT_NE(root, nullptr);
        // Other programs' entries, as they were stored; all of them unless the file was trimmed.
        const auto before = othersOf(c.bytes), after = othersOf(written);
        if (c.trimmed) {
            EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()));
        } else {
            EXPECT_TRUE(after == before);
        }
        for (const auto* bytes : {&c.bytes, &written}) {
            toPlistlib.push_back(plenvio_test::home() / ("list-" + std::to_string(toPlistlib.size())));
            plenvio_test::writeText(toPlistlib.back(), *bytes);
        }
        c.check(UserDefaults::standard(), root);
        plist_free(root);
        EXPECT_TRUE(UserDefaults::standard().lastError().empty()) << UserDefaults::standard().lastError();
    }
    // plistlib reads each file written as it read the file read.
    const std::string verdicts = plistlibReads(toPlistlib);
    ASSERT_EQ(verdicts.size(), 2 * std::size(cases)) << "python3 ran";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(verdicts[2 * i + 1], verdicts[2 * i]) << cases[i].what << (verdicts[2 * i] == '1' ? " is" : " is not") << " read";
}

// The program never writes a settings file its own reader refuses (it did write one of 34 MB,
// which the next start moved aside with every setting in it): such a change is refused and
// said, the file keeps its former values, and the changes after it are written.
TEST(DefaultsTest, AChangeThatWouldMakeTheFileUnreadableIsNotWritten) {
    struct Case {
        const char* what;
        std::function<void(UserDefaults&)> set;
    };
    const Case cases[] = {
        {"too many values",
         [](UserDefaults& d) { d.setObject(std::vector<std::string>(UserDefaults::kMaxValues, "x"), "big"); }},
        {"too many bytes",
         [](UserDefaults& d) { d.setObject(std::vector<std::uint8_t>(UserDefaults::kMaxFileBytes, 1), "big"); }},
        // A flag takes a few bytes, but its key may take any number.
        {"a key of too many bytes",
         [](UserDefaults& d) { d.setBool(true, std::string(UserDefaults::kMaxFileBytes, 'k')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::resetProcessState();
        UserDefaults& d = UserDefaults::standard();
        d.setObject(std::string("kept"), "big");
        endTurn();
        const std::string before = plenvio_test::readText(d.filePath());

        platform::log::Capture log;
        c.set(d);
        EXPECT_NE(d.lastError().find("Not written"), std::string::npos) << d.lastError();
        EXPECT_TRUE(log.contains("would not be read again"));
        EXPECT_LT(d.lastError().size(), 500u) << "a key is named by its first bytes";
        EXPECT_EQ(plenvio_test::readText(d.filePath()), before);
        EXPECT_EQ(d.stringForKey("big"), "kept") << "the key keeps what it held";

        d.setInteger(3, "count");
        endTurn();
        EXPECT_TRUE(d.lastError().empty()) << d.lastError();
        platform::resetProcessState();
        EXPECT_EQ(UserDefaults::standard().integerForKey("count"), 3);
        EXPECT_EQ(UserDefaults::standard().stringForKey("big"), "kept");
    }
}

TEST(DefaultsTest, DamagedValuesReadAsAbsentWithoutACrash) {
    auto suite = UserDefaults::suite(kGroup);
    fs::create_directories(fs::path(suite->filePath()).parent_path());
    plist_t dict = plist_new_dict();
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
    EXPECT_TRUE(d.synchronize());
    platform::resetProcessState();
    EXPECT_EQ(UserDefaults::standard().integerForKey("count"), 2);
}

// Setting what the file holds writes nothing (a quit stores every setting, and each write
// waits for the disk), so what another process wrote meanwhile stays; any change, and the
// retry of a write that failed, still writes. The changes of one turn are written once.
TEST(DefaultsTest, AValueTheFileHoldsIsNotWrittenAgain) {
    UserDefaults& d = UserDefaults::standard();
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
    platform::AtomicFile::setFaultHook([&writes](platform::AtomicFile::Stage s) {
        if (s == platform::AtomicFile::Stage::BeforeRename) ++writes;
        return false;
    });
    setAll(2);
    endTurn();
    EXPECT_EQ(writes, 0);
    d.setDouble(-0.0, "zero");
    endTurn();
    d.setDouble(0.0, "zero");  // written as another value
    endTurn();
    EXPECT_EQ(writes, 2);
    setAll(3);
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
    platform::resetProcessState();
    EXPECT_EQ(&UserDefaults::standard(), &d) << "references stay valid";
    EXPECT_EQ(d.integerForKey("zendrak.Plenvio:default_time_units"), 0);
    EXPECT_EQ(fs::path(d.filePath()).parent_path(), elsewhere / "config");
}
