// Values written by key and read back: every kind, missing keys, the archive's layout.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "tests/foundation/ArchiveTestClasses.h"

using namespace platform;
using namespace archive_test;

namespace {

struct PlistTree {
    plist_t root = nullptr;
    explicit PlistTree(const std::vector<std::uint8_t>& bytes) {
        // Parses into a tree this struct owns. Nodes looked up from root belong to that tree, so
        // they may be used only while the PlistTree lives. If parsing fails root stays null, which
        // the destructor allows for.
        plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
    }
    ~PlistTree() {
        if (root) plist_free(root);
    }
};

// A missing node or one of another kind gives a marker text, so a failed lookup shows up as a
// plain mismatch in EXPECT_EQ. The pointer from libplist belongs to the node, so the text is
// copied out, by length.
std::string stringOf(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING) return "<not a string>";
    uint64_t length = 0;
    const char* s = plist_get_string_ptr(node, &length);
    return std::string(s, length);
}

const ArchiveValue::UUIDBytes kUUID = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0,
                                       0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xff};

}  // namespace

TEST(ArchiveValues, KeyedValuesReadBackExactly) {
    // The edges of the format: a subnormal, the largest float, a negative zero, and 16777216 (2 to
    // the 24th), above which a float can no longer hold every whole number.
    const std::vector<float> floats = {0.1f, -2.5f, 1e-40f /* subnormal */, FLT_MAX, -0.0f, 16777216.0f, 3.1415927f};
    const std::vector<double> doubles = {0.1, 1e308, -4.9e-324, M_PI, 1.0 / 3.0, -0.0};
    // Besides both ends of the range, 4294967296 is 2 to the 32nd, whose low 32 bits are all zero:
    // a value cut to 32 bits would read back as 0.
    const std::vector<std::int64_t> ints = {0, -1, 1, std::numeric_limits<std::int64_t>::min(),
                                            std::numeric_limits<std::int64_t>::max(), 4294967296};
    const std::vector<Rect> rects = {{0, 0, 0, 0}, {1.5, -2.25, 100, 0.1}, {1.0 / 3.0, 1e20, -7e-9, 12345678.9}};
    // Seconds since 1970. 978307200 is the start of 2001, from which the archive counts, so it is
    // stored as 0; dates before it are stored as negative numbers. The fraction .125 is exact in
    // binary and survives the shift there and back.
    const std::vector<double> dates = {0, 1700000000.125, -1e9, 978307200};

    KeyedArchiver out;
    for (size_t i = 0; i < floats.size(); ++i) out.encodeFloat("f" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < doubles.size(); ++i) out.encodeDouble("d" + std::to_string(i), doubles[i]);
    for (size_t i = 0; i < ints.size(); ++i) out.encodeInt64("i" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < rects.size(); ++i) out.encodeRect("r" + std::to_string(i), rects[i]);
    for (size_t i = 0; i < dates.size(); ++i) out.encodeDate("t" + std::to_string(i), dates[i]);
    out.encodeInt32("int32min", std::numeric_limits<std::int32_t>::min());
    out.encodeInt32("int32max", std::numeric_limits<std::int32_t>::max());
    out.encodeBool("yes", true);
    out.encodeBool("no", false);
    out.encodeString("text", "Grüße, ✓ 😀");
    out.encodeString("empty", std::string());
    out.encodeOptionalString("none", std::nullopt);
    // Zero bytes inside and at the end show that the length is kept and no zero ends the data.
    out.encodeData("bytes", {0, 1, 0, 255, 0});
    out.encodeData("noBytes", {});
    out.encodeUUID("uuid", kUUID);
    out.encodeString("same1", "shared text");
    out.encodeString("same2", "shared text");
    std::vector<std::uint8_t> data = out.finishEncoding();
    ASSERT_FALSE(data.empty());

    // No class names are allowed because no coded object was written; the plain kinds below need
    // none.
    KeyedUnarchiver in(data, {});
    for (size_t i = 0; i < floats.size(); ++i) {
        float f = in.decodeFloat("f" + std::to_string(i));
        // Bytes are compared, since == would accept 0.0 for -0.0 and lose the sign.
        EXPECT_EQ(0, std::memcmp(&f, &floats[i], sizeof f)) << "float " << floats[i];
        // The same key read as a double must give the widened float: 0.1f comes back as about
        // 0.100000001, not as the double 0.1.
        EXPECT_EQ(in.decodeDouble("f" + std::to_string(i)), static_cast<double>(floats[i]));
    }
    for (size_t i = 0; i < doubles.size(); ++i) {
        double d = in.decodeDouble("d" + std::to_string(i));
        EXPECT_EQ(0, std::memcmp(&d, &doubles[i], sizeof d)) << "double " << doubles[i];
    }
    for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(in.decodeInt64("i" + std::to_string(i)), ints[i]);
    for (size_t i = 0; i < rects.size(); ++i) EXPECT_EQ(in.decodeRect("r" + std::to_string(i)), rects[i]);
    for (size_t i = 0; i < dates.size(); ++i) EXPECT_EQ(in.decodeDate("t" + std::to_string(i)), dates[i]);
    EXPECT_EQ(in.decodeInt32("int32min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(in.decodeInt32("int32max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(in.decodeBool("yes"));
    EXPECT_FALSE(in.decodeBool("no"));
    EXPECT_EQ(in.decodeString("text"), "Grüße, ✓ 😀");
    // The optional reader tells an empty text from a null one; decodeString would give "" for an
    // absent key as well.
    EXPECT_EQ(in.decodeOptionalString("empty"), std::optional<std::string>(""));
    EXPECT_EQ(in.decodeOptionalString("none"), std::nullopt);
    EXPECT_TRUE(in.containsValueForKey("none"));  // a null is a value that is there
    EXPECT_EQ(in.decodeData("bytes"), (std::vector<std::uint8_t>{0, 1, 0, 255, 0}));
    EXPECT_EQ(in.decodeData("noBytes"), std::vector<std::uint8_t>{});
    EXPECT_EQ(in.decodeUUID("uuid"), kUUID);
    EXPECT_EQ(in.decodeString("same2"), "shared text");
    EXPECT_FALSE(in.failed()) << in.error();
}

// An absent key is no error: numbers read as zero, text and data as empty, and the readers that
// can say "nothing" give nullopt or null. This differs from a key that holds another kind, which
// fails the whole archive.
TEST(ArchiveValues, MissingKeysReadAsEmpty) {
    KeyedArchiver out;
    out.encodeInt64("present", 4);
    out.encodeInt64("present", 5);  // written again: replaces
    KeyedUnarchiver in(out.finishEncoding(), {"TestNode"});
    EXPECT_EQ(in.decodeInt64("present"), 5);
    EXPECT_TRUE(in.containsValueForKey("present"));
    EXPECT_FALSE(in.containsValueForKey("absent"));
    EXPECT_EQ(in.decodeInt64("absent"), 0);
    EXPECT_EQ(in.decodeInt32("absent"), 0);
    EXPECT_EQ(in.decodeFloat("absent"), 0.0f);
    EXPECT_EQ(in.decodeDouble("absent"), 0.0);
    EXPECT_FALSE(in.decodeBool("absent"));
    EXPECT_EQ(in.decodeRect("absent"), Rect{});
    EXPECT_EQ(in.decodeString("absent"), "");
    EXPECT_EQ(in.decodeOptionalString("absent"), std::nullopt);
    EXPECT_TRUE(in.decodeData("absent").empty());
    EXPECT_EQ(in.decodeDate("absent"), std::nullopt);
    EXPECT_EQ(in.decodeUUID("absent"), std::nullopt);
    EXPECT_EQ(in.decodeArray("absent"), std::nullopt);
    EXPECT_EQ(in.decodeObject("absent"), nullptr);
    EXPECT_EQ(in.decodeObjectOf<Node>("absent"), nullptr);
    EXPECT_TRUE(in.decodeValue("absent").isNull());
    // nullopt here, rather than an empty vector, lets a caller tell an absent list from an empty
    // one; Node::initWithCoder turns the first into the second.
    EXPECT_FALSE(in.decodeObjects<Node>("absent").has_value());
    EXPECT_FALSE(in.failed()) << in.error();
}

// Past the keys a frame scans, a key written again still replaces its value in place, and
// every other key keeps its own.
TEST(ArchiveValues, KeysWrittenAgainInALargeFrameReplace) {
    KeyedArchiver out;
    for (int i = 0; i < 300; ++i) out.encodeInt64("key " + std::to_string(i), i);
    // Every seventh key, 0 to 294, is written a second time with its sign turned, 43 keys in all.
    for (int i = 0; i < 300; i += 7) out.encodeInt64("key " + std::to_string(i), -i);
    KeyedUnarchiver in(out.finishEncoding(), {"TestNode"});
    // Key 14 must read -14 and its neighbour 15 must still read 15. Key 0 can't tell the two
    // writes apart, as -0 is 0 for an integer.
    for (int i = 0; i < 300; ++i) EXPECT_EQ(in.decodeInt64("key " + std::to_string(i)), i % 7 ? i : -i) << i;
    EXPECT_FALSE(in.failed()) << in.error();
}

// A frame of many keys read out of the order they were written, with keys it does not hold
// and keys past ASCII (written as UTF-16) among them.
TEST(ArchiveValues, KeysOfALargeFrameReadInAnyOrder) {
    // Multiples of five get the key with the umlaut, so both spellings alternate through the
    // frame: "schlüssel 0", "key 1", and so on to "schlüssel 35" and "key 39".
    auto name = [](int i) { return (i % 5 == 0 ? "schlüssel " : "key ") + std::to_string(i); };
    KeyedArchiver out;
    for (int i = 0; i < 40; ++i) out.encodeInt64(name(i), i * 11);
    KeyedUnarchiver in(out.finishEncoding(), {});
    // Odd numbers from the end, then even ones from the start: together they read each of the 40
    // keys once, and neither pass steps from a key to the one written next to it.
    for (int i = 39; i >= 0; i -= 2) EXPECT_EQ(in.decodeInt64(name(i)), i * 11) << i;
    for (int i = 0; i < 40; i += 2) EXPECT_EQ(in.decodeInt64(name(i)), i * 11) << i;
    // Near misses: one number past the last, a bare prefix, the empty key, a number under the
    // wrong spelling (1 is not a multiple of five), and a trailing space.
    for (const char* absent : {"key 40", "key", "", "schlüssel 1", "key 1 "}) {
        EXPECT_FALSE(in.containsValueForKey(absent)) << absent;
        EXPECT_EQ(in.decodeInt64(absent), 0) << absent;
    }
    EXPECT_TRUE(in.containsValueForKey("schlüssel 35"));
    EXPECT_FALSE(in.failed()) << in.error();
}

namespace {

// A record of many keys, written in the order it is given; it reads every key it may hold,
// in an order of its own, with keys it lacks among them, and the records it holds.
class Wide : public Coding {
public:
    // A vector of pairs, since the order of writing is part of what is tested; `read` is a map, so
    // the two compare equal whatever order the keys were read in.
    std::vector<std::pair<std::string, std::int64_t>> written;
    std::vector<std::shared_ptr<Wide>> inner;
    std::map<std::string, std::int64_t> read;

    static std::string key(int i) { return (i % 6 == 0 ? "schlüssel " : "key ") + std::to_string(i); }
    std::string codingClassName() const override { return "TestWide"; }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        for (const auto& [k, v] : written) coder.encodeInt64(k, v);
        if (!inner.empty()) coder.encodeObjects("inner", inner);
    }
    bool initWithCoder(KeyedUnarchiver& coder) override {
        // Each number from 0 to 21 once, which covers the longest record the test builds. The
        // presence check matters: an absent key would read as 0 and leave an entry in `read` that
        // was never written.
        for (int i : {3, 0, 19, 7, 12, 1, 2, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 20, 21})
            if (coder.containsValueForKey(key(i))) read[key(i)] = coder.decodeInt64(key(i));
        // The nested records are decoded by this same method, in the middle of decoding the outer
        // one.
        inner = coder.decodeObjects<Wide>("inner").value_or(std::vector<std::shared_ptr<Wide>>{});
        return true;
    }
};

// Keys `from` to `to` (either way), leaving out `skip`, each worth `base` + its number.
std::shared_ptr<Wide> wide(int from, int to, std::int64_t base, int skip = -1) {
    auto w = std::make_shared<Wide>();
    // The end is tested after the write, so `to` is included in both directions and from == to
    // writes one key. wide(19, 0, 300) writes 319 down to 300; wide(0, 19, 400, 7) writes 19 keys,
    // without 407. The default skip of -1 matches no key, as the numbers used start at 0.
    for (int i = from;; i += from < to ? 1 : -1) {
        if (i != skip) w->written.emplace_back(Wide::key(i), base + i);
        if (i == to) break;
    }
    return w;
}

}  // namespace

// Records of one class side by side and nested: those written with the same keys share what
// is known of their keys, and one whose keys differ in order, number or text reads its own.
TEST(ArchiveValues, SiblingRecordsReadTheirOwnKeys) {
    // Wide is local to these tests and registerTestClasses doesn't know it, so it is registered
    // here before anything is decoded.
    CodingRegistry::registerClass<Wide>("TestWide", {"NSObject"});
    // The bases lie 100 apart and no record spans more than 22 numbers, so a value read from
    // another record can't pass for the right one. Records with the plain keys 0 to 19 stand
    // between ones that are reversed, lack a key, are shifted by one with the same count, or run
    // longer.
    std::vector<std::shared_ptr<Wide>> records = {
        wide(0, 19, 100), wide(0, 19, 200), wide(19, 0, 300), wide(0, 19, 400, 7), wide(0, 19, 500),
        wide(1, 20, 600), wide(0, 19, 700), wide(0, 21, 800, 12), wide(0, 19, 900),
    };
    // Nested records are decoded between the outer ones, so a reader that carries key positions
    // from one record to the next must also cope with coming back from a deeper level.
    records[1]->inner = {wide(0, 19, 1000), wide(19, 0, 1100), wide(0, 19, 1200)};
    records[4]->inner = {wide(0, 19, 1300, 3)};
    records[6]->inner = {wide(0, 19, 1400)};
    const auto data = KeyedArchiver::archivedData(ArchiveValue(ArchiveValue::Array(records.begin(), records.end())));
    auto result = KeyedUnarchiver::unarchivedValue(data, {"TestWide"});
    ASSERT_TRUE(result.ok()) << result.error();
    const auto* array = result.value().get<ArchiveValue::Array>();
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->size(), records.size());
    // A failed ASSERT inside the lambda leaves only the lambda, so the loop below still checks the
    // remaining records.
    auto check = [](const Wide& was, const Wide& now, const std::string& where) {
        // Comparing whole maps catches a key that is missing or extra as well as a wrong value.
        EXPECT_EQ(now.read, (std::map<std::string, std::int64_t>(was.written.begin(), was.written.end()))) << where;
        ASSERT_EQ(now.inner.size(), was.inner.size()) << where;
        for (size_t i = 0; i < was.inner.size(); ++i)
            EXPECT_EQ(now.inner[i]->read,
                      (std::map<std::string, std::int64_t>(was.inner[i]->written.begin(), was.inner[i]->written.end())))
                << where << " inner " << i;
    };
    for (size_t i = 0; i < records.size(); ++i) {
        // get gives null when the item holds another kind. The object comes as a pointer to the
        // base class, hence the cast to Wide.
        auto* object = (*array)[i].get<ArchiveValue::Object>();
        ASSERT_NE(object, nullptr) << i;
        auto decoded = std::dynamic_pointer_cast<Wide>(*object);
        ASSERT_NE(decoded, nullptr) << i;
        check(*records[i], *decoded, "record " + std::to_string(i));
    }
}

TEST(ArchiveValues, HeterogeneousRootArrayRoundTrips) {
    registerTestClasses();
    auto node = makeNode("in an array");
    // An empty key and a null value are both legal entries and must not be dropped.
    ArchiveValue::StringDictionary byName = {{"a", 1}, {"b", "two"}, {"", ArchiveValue()}};
    // Unsigned numbers as keys, as the application keeps some tables.
    ArchiveValue::NumberDictionary byNumber = {{0, "zero"}, {7, 7.5}, {4294967296, true}, {-3, ArchiveValue::Array{}}};
    ArchiveValue::Array root = {
        ArchiveValue(),
        true,
        false,
        std::int64_t{-42},
        2.75,
        "text",
        ArchiveValue::Bytes{9, 8, 7},
        ArchiveValue::Date{1234567890.5},
        kUUID,
        ArchiveValue::Array{1, ArchiveValue::Array{"nested"}},
        ArchiveValue::Set{{"x", "y"}},
        byName,
        byNumber,
        ArchiveValue::StringDictionary{},
        node,
    };
    // The array, set and dictionaries need no permission; only the node's class has to be named.
    auto result = KeyedUnarchiver::unarchivedValue(KeyedArchiver::archivedData(root), {"TestNode"});
    ASSERT_TRUE(result.ok()) << result.error();
    const auto* array = result.value().get<ArchiveValue::Array>();
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->size(), root.size());
    // Stops before the last item: the node comes back as a new object, so it is checked by its
    // name below.
    for (size_t i = 0; i + 1 < root.size(); ++i) EXPECT_TRUE((*array)[i] == root[i]) << "item " << i;
    auto* object = array->back().get<ArchiveValue::Object>();
    ASSERT_NE(object, nullptr);
    auto decoded = std::dynamic_pointer_cast<Node>(*object);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->name, "in an array");
}

TEST(ArchiveValues, ArchiveHasTheKeyedArchiverLayout) {
    registerTestClasses();
    // A subclass is used so that the class record has an ancestor between the class itself and
    // NSObject.
    auto root = std::make_shared<SubNode>();
    root->name = "root";
    PlistTree tree(KeyedArchiver::archivedData(root));
    ASSERT_NE(tree.root, nullptr);
    EXPECT_EQ(stringOf(plist_dict_get_item(tree.root, "$archiver")), "NSKeyedArchiver");
    // Starts at 0, so a missing version can't pass the check.
    uint64_t version = 0;
    plist_get_uint_val(plist_dict_get_item(tree.root, "$version"), &version);
    EXPECT_EQ(version, 100000u);
    // $top holds no object itself, only a UID: the index of the root in the $objects array.
    plist_t rootRef = plist_dict_get_item(plist_dict_get_item(tree.root, "$top"), "root");
    ASSERT_EQ(plist_get_node_type(rootRef), PLIST_UID);
    plist_t objects = plist_dict_get_item(tree.root, "$objects");
    // Slot 0 is kept for "$null", so a reference to index 0 stands for a null object.
    EXPECT_EQ(stringOf(plist_array_get_item(objects, 0)), "$null");

    uint64_t rootIndex = 0;
    plist_get_uid_val(rootRef, &rootIndex);
    // Following a reference takes two steps throughout this test: read the UID as a number, then
    // take that item of $objects.
    plist_t record = plist_array_get_item(objects, static_cast<uint32_t>(rootIndex));
    ASSERT_EQ(plist_get_node_type(record), PLIST_DICT);
    // Text is an object of its own, so the record holds a UID for the name. The rectangle and the
    // weight below are stored straight in the record, the rectangle as text.
    plist_t nameRef = plist_dict_get_item(record, "node-name");
    uint64_t nameIndex = 0;
    plist_get_uid_val(nameRef, &nameIndex);
    EXPECT_EQ(stringOf(plist_array_get_item(objects, static_cast<uint32_t>(nameIndex))), "root");
    EXPECT_EQ(stringOf(plist_dict_get_item(record, "node-rect")), "{{0, 0}, {0, 0}}");
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(record, "node-weight")), PLIST_REAL);

    uint64_t classIndex = 0;
    plist_get_uid_val(plist_dict_get_item(record, "$class"), &classIndex);
    plist_t classRecord = plist_array_get_item(objects, static_cast<uint32_t>(classIndex));
    EXPECT_EQ(stringOf(plist_dict_get_item(classRecord, "$classname")), "TestSubNode");
    plist_t chain = plist_dict_get_item(classRecord, "$classes");
    // Three names: the class's own, then the two ancestors given to registerClass, in that order.
    // A reader uses this chain to accept a TestSubNode where TestNode is allowed.
    ASSERT_EQ(plist_array_get_size(chain), 3u);
    EXPECT_EQ(stringOf(plist_array_get_item(chain, 0)), "TestSubNode");
    EXPECT_EQ(stringOf(plist_array_get_item(chain, 1)), "TestNode");
    EXPECT_EQ(stringOf(plist_array_get_item(chain, 2)), "NSObject");

    // A date is an NSDate record counting from 2001.
    PlistTree dated(KeyedArchiver::archivedData(ArchiveValue::Date{978307200 + 10.5}));
    plist_t list = plist_dict_get_item(dated.root, "$objects");
    uint64_t dateIndex = 0;
    plist_get_uid_val(plist_dict_get_item(plist_dict_get_item(dated.root, "$top"), "root"), &dateIndex);
    plist_t date = plist_array_get_item(list, static_cast<uint32_t>(dateIndex));
    double time = 0;
    plist_get_real_val(plist_dict_get_item(date, "NS.time"), &time);
    // The 978307200 seconds from 1970 to 2001 are taken off, which leaves 10.5; the half is exact
    // in binary, so == is good enough.
    EXPECT_EQ(time, 10.5);
}

TEST(ArchiveValues, TopLevelKeysAndDelegateReachNestedRecords) {
    registerTestClasses();
    // Three separate objects, told apart by address alone.
    CoderDelegate writing, reading, switched;
    auto root = makeNode("root");
    auto child = makeNode("child");
    root->add(child);

    KeyedArchiver out;
    // Must come before the records are encoded, as each node notes the delegate at the moment it
    // is written.
    out.setDelegate(&writing);
    out.encodeInt64("mode", 2);
    out.encodeObject("tree", root);
    std::vector<std::uint8_t> data = out.finishEncoding();
    EXPECT_EQ(root->encodeDelegate, &writing);
    // The child is written from within its parent's encodeWithCoder, so this shows that nested
    // records meet the same coder settings.
    EXPECT_EQ(child->encodeDelegate, &writing);

    // A reader may change the delegate between keys (a store does, after reading its mode);
    // the records decoded after that see the new one.
    KeyedUnarchiver in(data, {"TestNode"});
    in.setDelegate(&reading);
    EXPECT_EQ(in.decodeInt64("mode"), 2);
    in.setDelegate(&switched);
    // The records are decoded by this call and not when the reader is made, which is why they see
    // the delegate set just before it.
    auto tree = in.decodeObjectOf<Node>("tree");
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->children.size(), 1u);
    EXPECT_EQ(tree->decodeDelegate, &switched);
    EXPECT_EQ(tree->children[0]->decodeDelegate, &switched);
    EXPECT_FALSE(in.failed()) << in.error();
}

TEST(ArchiveValues, KeyOfAnotherKindFailsTheArchive) {
    struct Case {
        const char* what;
        std::function<void(KeyedUnarchiver&)> read;
    };
    KeyedArchiver out;
    out.encodeString("text", "abc");
    // 2 to the 40th is 1099511627776, which fits an int64 but not an int32.
    out.encodeInt64("big", std::int64_t{1} << 40);
    // Far above both the int64 limit of about 9.2e18 and the float limit of about 3.4e38.
    out.encodeDouble("huge", 1e300);
    out.encodeInt64("number", 3);
    // The second pair has one number, so the text is a string but no rectangle.
    out.encodeString("notRect", "{{1, 2}, {3}}");
    std::vector<std::uint8_t> data = out.finishEncoding();
    const std::vector<Case> cases = {
        {"number from text", [](KeyedUnarchiver& in) { in.decodeInt64("text"); }},
        {"int32 out of range", [](KeyedUnarchiver& in) { in.decodeInt32("big"); }},
        {"int64 out of range", [](KeyedUnarchiver& in) { in.decodeInt64("huge"); }},
        {"string from number", [](KeyedUnarchiver& in) { in.decodeString("number"); }},
        {"record from text", [](KeyedUnarchiver& in) { in.decodeObject("text"); }},
        {"array from text", [](KeyedUnarchiver& in) { in.decodeArray("text"); }},
        {"date from text", [](KeyedUnarchiver& in) { in.decodeDate("text"); }},
        {"malformed rectangle", [](KeyedUnarchiver& in) { in.decodeRect("notRect"); }},
    };
    for (const auto& c : cases) {
        // A new reader for each case, because a failure stays with the reader and would hide the
        // result of the next case.
        KeyedUnarchiver in(data, {});
        c.read(in);
        EXPECT_TRUE(in.failed()) << c.what;
        // Once failed, reads give empty values.
        EXPECT_EQ(in.decodeString("text"), "") << c.what;
    }
    // A float key read from a double beyond float range is an infinity, not undefined.
    KeyedUnarchiver in(data, {});
    EXPECT_EQ(in.decodeFloat("huge"), std::numeric_limits<float>::infinity());
    // The same key fails when read as an int64: an integer has no value for "too large", a float
    // has infinity.
    EXPECT_FALSE(in.failed());
}

TEST(ArchiveValues, IllFormedTextIsWrittenWithReplacementCharacters) {
    // Pairs of what is written and what must read back; EF BF BD is the replacement character
    // U+FFFD in UTF-8. The surrogate's three bytes give three of them, one for each byte. The
    // literals are split after an escape because in "\xffa" the letter a would be taken as another
    // hex digit.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"abc\xc3", "abc\xef\xbf\xbd"},                  // cut sequence at the end
        {"\xff" "a", "\xef\xbf\xbd" "a"},                  // byte that never starts one
        {"\xed\xa0\x80" "x", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" "x"},  // encoded surrogate
        {"ok ✓", "ok ✓"},
    };
    for (const auto& [written, read] : cases) {
        // The text is the root value itself, with no key or class around it, so the allowed list
        // can be empty.
        auto result = KeyedUnarchiver::unarchivedValue(KeyedArchiver::archivedData(written), {});
        ASSERT_TRUE(result.ok()) << result.error();
        // Checked first because get gives null for another kind, and the next line dereferences
        // it.
        ASSERT_TRUE(result.value().is<std::string>());
        EXPECT_EQ(*result.value().get<std::string>(), read);
    }
}
