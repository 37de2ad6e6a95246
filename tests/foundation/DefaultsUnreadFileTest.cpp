// Settings files that are not read: damaged, past a bound, not a regular file, text that
// could not be written back as it stands. Each reads as empty, is said in the log and is kept
// aside by the next write.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/archives/BinaryPlistCheck.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/archives/XmlPlistCheck.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Reset.h"
#include "tests/common/ExpandingPlist.h"
#include "tests/common/OddFiles.h"
#include "tests/foundation/DefaultsTestSupport.h"
#include "tests/foundation/FileTestSupport.h"

namespace fs = std::filesystem;
using platform::UserDefaults;
using namespace defaults_test;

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
    // One after the other in the same place, as damaged files would come: the copies kept
    // aside have a ceiling (each was kept, twelve copies for twelve files), the first and the
    // newest kept.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        auto suite = freshSuiteHolding(c.bytes);
        const std::string path = suite->filePath();

        EXPECT_EQ(suite->integerForKey("focusObjectID"), 0);
        EXPECT_FALSE(suite->lastError().empty());

        platform::log::Capture log;
        suite->setInteger(9, "focusObjectID");
        endTurn();
        const std::vector<std::string> copies = keptAside(path + ".damaged");
        ASSERT_EQ(copies.size(), std::min<std::size_t>(i + 1, 3));
        EXPECT_EQ(plenvio_test::readText(copies.front()), cases[0].bytes) << "the first stays";
        EXPECT_EQ(plenvio_test::readText(copies.back()), c.bytes) << "the newest";
        EXPECT_TRUE(log.contains("was kept as " + copies.back()));
        if (i >= 3) {
            EXPECT_EQ(plenvio_test::readText(copies[1]), cases[i - 1].bytes) << "the one before the newest";
            EXPECT_TRUE(log.contains(path + ".damaged-2, the oldest after the first, was removed"));
        }
        EXPECT_TRUE(suite->synchronize());
        EXPECT_EQ(suite->integerForKey("focusObjectID"), 9);
        EXPECT_TRUE(suite->lastError().empty());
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
