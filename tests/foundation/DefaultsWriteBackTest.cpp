// Settings files that are read and written again: whatever another program put in them, a file
// the program reads takes its settings, and every entry it did not change is written back as
// it was stored.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/archives/BinaryPlistCheck.h"
#include "platform/foundation/archives/BinaryPlistReader.h"
#include "platform/foundation/archives/BinaryPlistWriter.h"
#include "platform/foundation/archives/DefaultsDictionary.h"
#include "platform/foundation/archives/DefaultsTrim.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Reset.h"
#include "tests/common/ExpandingPlist.h"
#include "tests/common/RunProgram.h"
#include "tests/common/TestHome.h"
#include "tests/foundation/DefaultsTestSupport.h"
#include "tests/foundation/FileTestSupport.h"
#include "tests/foundation/PlistBytes.h"
#include "tests/services/ReaderFuzzing.h"

namespace fs = std::filesystem;
using platform::UserDefaults;
using namespace defaults_test;

namespace {

Ref stringList(platform::BinaryPlistWriter& w, const std::string& prefix, int count) {
    std::vector<Ref> items;
    for (int i = 0; i < count; ++i) items.push_back(w.string(prefix + std::to_string(i)));
    return w.array(items);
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

// The entries of a list (XML read as libplist converts it), sorted.
std::vector<StoredEntry> storedEntries(const std::string& bytes) {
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
        StoredEntry e;
        e.own = text.starts_with(UserDefaults::kOwnKeyPrefix);
        appendStoredForm(reader, reader.item(top, i), e.form);
        appendStoredForm(reader, reader.item(top, top.count + i), e.form);
        out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Other programs' entries of a list, sorted.
std::vector<StoredEntry> othersOf(const std::string& bytes) {
    std::vector<StoredEntry> out = storedEntries(bytes);
    std::erase_if(out, [](const StoredEntry& e) { return e.own; });
    return out;
}

}  // namespace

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
             const auto keptKeys = [&] {
                 int kept = 0;
                 for (int i = 0; i < kOwnKeys; ++i) kept += d.objectIsPresent(ownKey(i)) ? 1 : 0;
                 return kept;
             };
             const int kept = keptKeys();
             EXPECT_GT(kept, kOwnKeys * 3 / 4) << "an eighth of them left out, not half";
             EXPECT_LT(kept, kOwnKeys);
             EXPECT_LE(fs::file_size(d.filePath()), UserDefaults::kMaxFileBytes / 8 * 7) << "room left for what follows";
             // The next changes grow the file and fit in that room: nothing more is left out and
             // no other copy is kept (each was trimmed again and kept another 16 MB copy).
             d.setObject(pngLike(300'001), "zendrak.Plenvio:cover_picture");
             d.setObject(pngLike(200'000), "zendrak.Plenvio:cover_thumbnail");
             endTurn();
             EXPECT_TRUE(d.lastError().empty()) << "and so does the next change: " << d.lastError();
             EXPECT_EQ(keptAside(d.filePath() + ".too-large").size(), 1u) << "not trimmed again";
             EXPECT_EQ(keptKeys(), kept);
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
        EXPECT_EQ(writes, c.trimmed ? 2 : 1) << "the changes of a turn, written once (after the copy kept aside)";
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

// A file of the program's own entries at its bound, changed again and again, each change
// larger: each trimmed the file to the very bound and kept another whole copy of it beside it,
// without a ceiling (twenty such changes of a file at 16 MB left 335 MB of copies). Now the trim
// leaves the program's own entries room (a smaller change after it is not trimmed), every
// change is written, and at most three copies stay: the first (the file before anything was
// left out), the one before the newest and the newest (the file as it stood), each a list the
// reader takes. Here at the bound of values, which makes small files; the bytes' bound is the
// last row of the table above. A copy that cannot be made (a full disk) makes no write and
// removes no copy, and says why; the next write makes it.
TEST(DefaultsTest, GrowingChangesAtTheBoundKeepAtMostThreeCopiesAside) {
    // 1,999 lists of 98 items: 199,901 values with the root, in a file of a few hundred KB.
    const std::string full = listOf([](platform::BinaryPlistWriter& w, std::vector<Ref>& keys, std::vector<Ref>& values) {
        const std::vector<Ref> items(98, w.string("x"));
        for (int i = 0; i < 1'999; ++i) {
            keys.push_back(w.string("zendrak.Plenvio:page_" + std::to_string(i)));
            values.push_back(w.array(items));
        }
    });
    auto suite = freshSuiteHolding(full);
    const std::string path = suite->filePath(), name = path + ".too-large";
    ASSERT_TRUE(suite->objectIsPresent("zendrak.Plenvio:page_0")) << suite->lastError();
    // Whether `file` is a list the reader takes (within `maxValues`) that holds `key`.
    const auto holds = [](const std::string& file, const std::string& key, std::uint64_t maxValues = UserDefaults::kMaxValues) {
        const std::string text = plenvio_test::readText(file);
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        platform::DefaultsDictionary d;
        return platform::archive_format::checkBinaryPlistShape(bytes.data(), bytes.size(), maxValues).empty() &&
               d.adopt(std::move(bytes)).empty() && d.contains(key);
    };
    const auto grow = [&](int i) {  // 30,000 values more: past the room the trim leaves
        suite->setObject(std::vector<std::string>(30'000, "g" + std::to_string(i)), "zendrak.Plenvio:grow_" + std::to_string(i));
        endTurn();
    };
    platform::log::Capture log;
    grow(0);
    EXPECT_TRUE(suite->lastError().empty()) << suite->lastError();
    ASSERT_EQ(keptAside(name), std::vector<std::string>{name});
    EXPECT_EQ(plenvio_test::readText(name), full);
    EXPECT_TRUE(holds(path, "zendrak.Plenvio:grow_0", UserDefaults::kMaxValues / 8 * 7)) << "room left for what follows";
    suite->setObject(std::vector<std::string>(1'000, "r"), "zendrak.Plenvio:recent");
    endTurn();
    EXPECT_TRUE(holds(path, "zendrak.Plenvio:recent"));
    EXPECT_EQ(keptAside(name).size(), 1u) << "not trimmed again";

    constexpr int kChanges = 5;
    for (int i = 1; i <= kChanges; ++i) {
        SCOPED_TRACE(i);
        grow(i);
        EXPECT_TRUE(suite->lastError().empty()) << suite->lastError();
        EXPECT_TRUE(holds(path, "zendrak.Plenvio:grow_" + std::to_string(i))) << "written";
        const std::vector<std::string> copies = keptAside(name);
        ASSERT_EQ(copies.size(), std::min<std::size_t>(static_cast<std::size_t>(i) + 1, 3));
        EXPECT_TRUE(holds(copies.back(), "zendrak.Plenvio:grow_" + std::to_string(i - 1))) << "the file as it stood";
    }
    const std::vector<std::string> copies = keptAside(name);
    EXPECT_EQ(plenvio_test::readText(copies.front()), full) << "the first stays";
    EXPECT_TRUE(holds(copies[1], "zendrak.Plenvio:grow_" + std::to_string(kChanges - 2))) << "the one before the newest";
    EXPECT_TRUE(log.contains(name + "-2, the oldest after the first, was removed"));

    std::vector<std::string> before;
    for (const std::string& copy : keptAside(name)) before.push_back(plenvio_test::readText(copy));
    const std::string fileBefore = plenvio_test::readText(path);
    int told = 0;
    UserDefaults::setWriteFailureHandler([&told](const std::string&, const platform::FileStatus& failure) { told = failure.code; });
    platform::AtomicFile::setFaultHook([](platform::AtomicFile::Stage s) { return s == platform::AtomicFile::Stage::Written; },
                                       ENOSPC);
    grow(7);
    platform::AtomicFile::setFaultHook(nullptr);
    EXPECT_EQ(told, ENOSPC) << "said as a full disk";
    EXPECT_NE(suite->lastError().find("kept aside"), std::string::npos) << suite->lastError();
    EXPECT_EQ(plenvio_test::readText(path), fileBefore);
    std::vector<std::string> after;
    for (const std::string& copy : keptAside(name)) after.push_back(plenvio_test::readText(copy));
    EXPECT_TRUE(after == before) << "no copy removed, none added";
    EXPECT_TRUE(suite->objectIsPresent("zendrak.Plenvio:grow_7")) << "kept as set";
    EXPECT_TRUE(suite->synchronize());
    EXPECT_TRUE(holds(path, "zendrak.Plenvio:grow_7"));
    EXPECT_EQ(keptAside(name).size(), 3u);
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

// A bounded fuzz run of the settings dictionary, inside the normal suite under the sanitizers:
// lists holding every kind of value another program may write (sets, dates, UIDs, 16-byte
// integers, text no reader takes, counts in long form, shared containers, keys held twice or
// reading as one text), mutated with a fixed seed. Every list the reader takes is written back
// with a setting added: each entry it held as it was stored, the list within the weight the
// trim gives its entries (every value counted, no byte more), and read again.
TEST(DefaultsTest, MutatedListsAreWrittenBackAsTheyWereStored) {
    const std::string odd = listOf([](platform::BinaryPlistWriter& w, std::vector<Ref>& keys, std::vector<Ref>& values) {
        const auto add = [&](Ref key, Ref value) {
            keys.push_back(key);
            values.push_back(value);
        };
        const Ref tags[] = {w.string("a"), w.integer(1), w.boolean(true)};
        add(w.string("other.app:set"), w.set(tags));
        add(w.encoded(std::string("\x62\xD8\x00\x00\x41", 5)), w.string("first"));
        add(w.encoded(std::string("\x62\xD8\x01\x00\x41", 5)), w.string("second"));
        add(w.string("other.app:twice"), w.integer(1));
        add(w.string("other.app:twice"), w.integer(2));
        add(w.string("other.app:date"), w.encoded(std::string("\x33\x41\xC5\x00\x00\x00\x00\x00\x00", 9)));
        add(w.string("other.app:uid"), w.uid(5));
        add(w.string("other.app:int16"), w.encoded("\x14" + std::string(15, '\0') + "\x07"));
        add(w.string("other.app:stray"), w.encoded("\x53" "a\xff" "b"));
        add(w.string("other.app:long count"), w.encoded(std::string("\x5F\x13\0\0\0\0\0\0\0\x03" "abc", 13)));
        add(w.string("other.app:null"), w.encoded(std::string(1, '\0')));
        const Ref inner[] = {w.integer(-1), w.real(2.5), w.data(reinterpret_cast<const std::uint8_t*>("\x01\x02"), 2)};
        const Ref innerKeys[] = {w.string("list"), w.integer(7)};
        const Ref innerValues[] = {w.array(inner), w.string("by number")};
        add(w.string("other.app:tree"), w.dictionary(innerKeys, innerValues));
        add(w.string("zendrak.Plenvio:inspector_page"), w.integer(2));
    });
    plist_t nested = nullptr;
    const std::string xml = nestedXml(4);
    plist_from_memory(xml.data(), static_cast<uint32_t>(xml.size()), &nested);
    const auto libplistList = archive_test::toBinary(nested);
    const std::vector<std::string> seeds = {odd, std::string(libplistList.begin(), libplistList.end()),
                                            plenvio_test::expandingBinaryPlist(5, "other.app:shared")};
    const std::string key = "zendrak.Plenvio:fuzzed";
    reader_fuzzing::Mutator mutator(20261218, seeds, {"\xC3", "\xA2", "\xD1", "\x0F", "\x62\xD8\x00", "\x5F\x10"});
    const std::vector<StoredEntry> added =
        storedEntries(listOf([&](platform::BinaryPlistWriter& w, std::vector<Ref>& keys, std::vector<Ref>& values) {
            keys.push_back(w.string(key));
            values.push_back(w.integer(7));
        }));
    int read = 0;
    for (int round = 0; round < 2000; ++round) {
        const std::string list = round < static_cast<int>(seeds.size()) ? seeds[static_cast<std::size_t>(round)] : mutator.next();
        const std::vector<std::uint8_t> bytes(list.begin(), list.end());
        if (!platform::archive_format::checkBinaryPlistShape(bytes.data(), bytes.size(), UserDefaults::kMaxValues).empty())
            continue;
        platform::DefaultsDictionary d;
        if (!d.adopt(bytes).empty() || d.contains(key)) continue;
        ++read;
        SCOPED_TRACE("round " + std::to_string(round));
        d.set(key, std::int64_t{7});
        platform::defaults_trim::Weight weight{1, platform::defaults_trim::kFrameBytes};
        for (std::size_t i = 0; i < d.size(); ++i) weight += d.weigh(i);
        platform::DefaultsDictionary::Encoded encoded = d.encode();
        const std::string written(encoded.list.begin(), encoded.list.end());

        std::vector<StoredEntry> expected = storedEntries(list);
        expected.insert(expected.end(), added.begin(), added.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_TRUE(storedEntries(written) == expected) << "every entry as it was stored";
        ASSERT_LE(written.size(), weight.bytes);
        const auto* w = encoded.list.data();
        ASSERT_TRUE(platform::archive_format::checkBinaryPlistShape(w, written.size(), weight.values).empty());
        ASSERT_FALSE(platform::archive_format::checkBinaryPlistShape(w, written.size(), weight.values - 1).empty())
            << "every value counted once";

        d.written(std::move(encoded));
        platform::DefaultsDictionary again;
        ASSERT_EQ(again.adopt(std::vector<std::uint8_t>(written.begin(), written.end())), "");
        ASSERT_TRUE(again.holds(key, std::int64_t{7}));
        ASSERT_TRUE(d.holds(key, std::int64_t{7}));
    }
    EXPECT_GT(read, 150) << "enough of the lists are read";
}
