// Graphs of records: sharing, back references, allowed classes, and archives that must be
// refused (wrong layout, loops, expansion, damaged strings).
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <algorithm>
#include <cstring>

#include "platform/foundation/log/Log.h"
#include "tests/foundation/ArchiveTestClasses.h"
#include "tests/foundation/PlistBytes.h"

using namespace platform;
using namespace archive_test;

namespace {

plist_t classRecord(const char* name) {
    plist_t c = plist_new_dict();
    plist_dict_set_item(c, "$classname", plist_new_string(name));
    plist_t chain = plist_new_array();
    plist_array_append_item(chain, plist_new_string(name));
    plist_array_append_item(chain, plist_new_string("NSObject"));
    plist_dict_set_item(c, "$classes", chain);
    return c;
}

plist_t uidArray(std::initializer_list<uint64_t> uids) {
    plist_t a = plist_new_array();
    for (auto u : uids) plist_array_append_item(a, plist_new_uid(u));
    return a;
}

// A keyed archive whose "$objects" (after "$null") and root UID the test gives.
std::vector<std::uint8_t> craft(std::vector<plist_t> objects, uint64_t rootUid) {
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(root, "$version", plist_new_uint(100000));
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(rootUid));
    plist_dict_set_item(root, "$top", top);
    plist_t list = plist_new_array();
    plist_array_append_item(list, plist_new_string("$null"));
    for (plist_t o : objects) plist_array_append_item(list, o);
    plist_dict_set_item(root, "$objects", list);
    return toBinary(root);
}

void replaceOnce(std::vector<std::uint8_t>& bytes, const std::string& from, const std::string& to) {
    auto it = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    ASSERT_NE(it, bytes.end()) << from;
    std::copy(to.begin(), to.end(), it);
}

// A binary property list made by hand: `count` arrays, array i holding `fanout` references
// to array i + 1 (the last one empty). Four-byte references and offsets.
std::vector<std::uint8_t> nestedArrays(std::uint32_t count, int fanout) {
    std::vector<std::uint8_t> b = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    auto put32 = [&](std::uint64_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    std::vector<std::uint64_t> offsets;
    for (std::uint32_t i = 0; i < count; ++i) {
        offsets.push_back(b.size());
        if (i + 1 == count) {
            b.push_back(0xA0);
            continue;
        }
        b.push_back(static_cast<std::uint8_t>(0xA0 | fanout));
        for (int k = 0; k < fanout; ++k) put32(i + 1);
    }
    std::uint64_t table = b.size();
    for (auto o : offsets) put32(o);
    std::uint8_t trailer[32] = {};
    trailer[6] = 4;
    trailer[7] = 4;
    for (int k = 0; k < 8; ++k) {
        trailer[8 + k] = static_cast<std::uint8_t>(std::uint64_t{count} >> (56 - 8 * k));
        trailer[24 + k] = static_cast<std::uint8_t>(table >> (56 - 8 * k));
    }
    b.insert(b.end(), trailer, trailer + 32);
    return b;
}

}  // namespace

class ArchiveGraph : public ::testing::Test {
protected:
    void SetUp() override { registerTestClasses(); }
};

TEST_F(ArchiveGraph, SharedRecordIsWrittenOnceAndDecodedOnce) {
    auto leaf = std::make_shared<Leaf>();
    leaf->label = "shared";
    auto root = makeNode("root");
    for (const char* name : {"a", "b", "c"}) {
        auto child = makeNode(name);
        child->leaf = leaf;
        root->add(child);
    }
    std::vector<std::uint8_t> data = KeyedArchiver::archivedData(root);
    std::string bytes(data.begin(), data.end());
    size_t labels = 0;
    for (size_t at = bytes.find("shared"); at != std::string::npos; at = bytes.find("shared", at + 1)) ++labels;
    EXPECT_EQ(labels, 1u);

    auto result = KeyedUnarchiver::unarchivedObject<Node>(data, kAllowed);
    ASSERT_TRUE(result.ok()) << result.error();
    auto decoded = result.value();
    ASSERT_EQ(decoded->children.size(), 3u);
    ASSERT_NE(decoded->children[0]->leaf, nullptr);
    EXPECT_EQ(decoded->children[0]->leaf->label, "shared");
    EXPECT_EQ(decoded->children[0]->leaf, decoded->children[1]->leaf);
    EXPECT_EQ(decoded->children[1]->leaf, decoded->children[2]->leaf);
}

TEST_F(ArchiveGraph, BackReferencesResolveToTheRecordUnderConstruction) {
    auto root = makeNode("root");
    auto child = makeNode("child");
    auto grandchild = makeNode("grandchild");
    root->add(child);
    child->add(grandchild);
    grandchild->rect = {1, 2, 3, 4};
    grandchild->weight = 0.3f;

    auto result = KeyedUnarchiver::unarchivedObject<Node>(KeyedArchiver::archivedData(root), kAllowed);
    ASSERT_TRUE(result.ok()) << result.error();
    auto decoded = result.value();
    EXPECT_EQ(decoded->parent.lock(), nullptr);
    ASSERT_EQ(decoded->children.size(), 1u);
    auto decodedChild = decoded->children[0];
    EXPECT_EQ(decodedChild->parent.lock(), decoded);
    ASSERT_EQ(decodedChild->children.size(), 1u);
    auto decodedGrandchild = decodedChild->children[0];
    EXPECT_EQ(decodedGrandchild->parent.lock(), decodedChild);
    EXPECT_EQ(decodedGrandchild->rect, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(decodedGrandchild->weight, 0.3f);
    // The decoded tree is owned only downwards: dropping the root frees it all.
    std::weak_ptr<Node> watch = decodedGrandchild;
    decoded.reset();
    decodedChild.reset();
    decodedGrandchild.reset();
    result = ArchiveResult<std::shared_ptr<Node>>::failure("dropped");
    EXPECT_TRUE(watch.expired());
}

TEST_F(ArchiveGraph, DeepTreesDecodeUpToANestingLimit) {
    auto chain = [](int depth) {
        auto root = makeNode("0");
        auto at = root;
        for (int i = 1; i < depth; ++i) {
            auto next = makeNode(std::to_string(i));
            at->add(next);
            at = next;
        }
        return root;
    };
    auto deep = KeyedUnarchiver::unarchivedObject<Node>(KeyedArchiver::archivedData(chain(200)), kAllowed);
    ASSERT_TRUE(deep.ok()) << deep.error();
    auto at = deep.value();
    int depth = 1;
    for (; !at->children.empty(); at = at->children[0]) ++depth;
    EXPECT_EQ(depth, 200);
    EXPECT_EQ(at->name, "199");
    // Each node is two levels (the record and its children's array): 256 nodes reach the
    // limit of 512 exactly, and the writer and the reader agree on it.
    auto deepest = KeyedUnarchiver::unarchivedObject<Node>(KeyedArchiver::archivedData(chain(256)), kAllowed);
    EXPECT_TRUE(deepest.ok()) << deepest.error();
    // One node more is refused by the writer with a clear error: it used to write what the
    // reader then refused, and to recurse once per level without end (a chain of thousands
    // overflowed the stack).
    for (int depth : {257, 3000}) {
        std::string error;
        auto root = chain(depth);
        log::Capture log;
        EXPECT_TRUE(KeyedArchiver::archivedData(root, nullptr, &error).empty()) << depth;
        EXPECT_NE(error.find("nested"), std::string::npos) << error;
        EXPECT_TRUE(log.contains("not written"));
        // Taken apart from the leaf up, so the test's own chain is not freed recursively.
        std::vector<std::shared_ptr<Node>> nodes{root};
        while (!nodes.back()->children.empty()) nodes.push_back(nodes.back()->children[0]);
        for (auto& n : nodes) n->children.clear();
    }
    // A crafted archive past the limit is still refused by the reader: 300 nodes, each with
    // its children's array holding the next.
    constexpr uint64_t kNodes = 300, kNodeClass = 2 * kNodes + 1, kArrayClass = kNodeClass + 1;
    std::vector<plist_t> objects;
    for (uint64_t i = 0; i < kNodes; ++i) {
        plist_t node = plist_new_dict();
        plist_dict_set_item(node, "$class", plist_new_uid(kNodeClass));
        plist_dict_set_item(node, "node-children", plist_new_uid(2 * i + 2));
        objects.push_back(node);
        plist_t array = plist_new_dict();
        plist_dict_set_item(array, "$class", plist_new_uid(kArrayClass));
        plist_dict_set_item(array, "NS.objects", i + 1 < kNodes ? uidArray({2 * i + 3}) : plist_new_array());
        objects.push_back(array);
    }
    objects.push_back(classRecord("TestNode"));
    objects.push_back(classRecord("NSArray"));
    auto tooDeep = KeyedUnarchiver::unarchivedObject<Node>(craft(objects, 1), kAllowed);
    ASSERT_FALSE(tooDeep.ok());
    EXPECT_NE(tooDeep.error().find("deep"), std::string::npos) << tooDeep.error();
}

TEST_F(ArchiveGraph, OwningReferenceIntoARecordUnderConstructionIsRefused) {
    auto root = makeNode("root");
    auto child = makeNode("child");
    root->add(child);
    child->children.push_back(root);  // an owner cycle: never decoded as one
    auto data = KeyedArchiver::archivedData(root);
    child->children.clear();

    auto result = KeyedUnarchiver::unarchivedObject<Node>(data, kAllowed);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find("TestNode"), std::string::npos) << result.error();
}

TEST_F(ArchiveGraph, OnlyAllowedClassesAreDecoded) {
    struct Case {
        const char* what;
        std::shared_ptr<Node> root;
        std::vector<std::string> allowed;
        bool ok;
        const char* mentioned;
    };
    auto plain = makeNode("plain");
    auto withLeaf = makeNode("with leaf");
    withLeaf->leaf = std::make_shared<Leaf>();
    auto sub = std::make_shared<SubNode>();
    auto withStranger = makeNode("with stranger");
    withStranger->extra = ArchiveValue(std::make_shared<Stranger>());
    const std::vector<Case> cases = {
        {"allowed", plain, {"TestNode"}, true, ""},
        {"root not allowed", plain, {"TestLeaf"}, false, "TestNode"},
        {"nested record not allowed", withLeaf, {"TestNode"}, false, "TestLeaf"},
        {"allowed through its ancestor", sub, {"TestNode"}, true, ""},
        {"everything under NSObject", withLeaf, {"NSObject"}, true, ""},
        {"class never registered", withStranger, {"NSObject"}, false, "TestStranger"},
        {"nothing allowed", plain, {}, false, "TestNode"},
    };
    for (const auto& c : cases) {
        auto result = KeyedUnarchiver::unarchivedObject<Node>(KeyedArchiver::archivedData(c.root), c.allowed);
        EXPECT_EQ(result.ok(), c.ok) << c.what << ": " << result.error();
        if (!c.ok) {
            EXPECT_NE(result.error().find(c.mentioned), std::string::npos) << c.what << ": " << result.error();
        }
    }
    // The root's exact class is the one archived.
    auto result = KeyedUnarchiver::unarchivedObject<Node>(KeyedArchiver::archivedData(sub), {"TestNode"});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value()->codingClassName(), "TestSubNode");
    // A root of another class than asked for is an error.
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObject<Leaf>(KeyedArchiver::archivedData(plain), kAllowed).ok());
}

TEST_F(ArchiveGraph, RecordThatDecodesAsNothingReadsAsNull) {
    auto refuser = std::make_shared<Refuser>();
    auto result = KeyedUnarchiver::unarchivedObject<Refuser>(KeyedArchiver::archivedData(refuser), kAllowed);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), nullptr);

    // In an array of records it is left out.
    KeyedArchiver out;
    out.encodeValue("list", ArchiveValue::Array{makeNode("kept"), refuser, refuser});
    KeyedUnarchiver in(out.finishEncoding(), kAllowed);
    auto list = in.decodeObjects<Node>("list");
    ASSERT_TRUE(list.has_value()) << in.error();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0]->name, "kept");
}

TEST_F(ArchiveGraph, WrongLayoutIsAnError) {
    auto valid = [](auto edit) {
        plist_t root = plist_new_dict();
        plist_dict_set_item(root, "$archiver", plist_new_string("NSKeyedArchiver"));
        plist_dict_set_item(root, "$version", plist_new_uint(100000));
        plist_t top = plist_new_dict();
        plist_dict_set_item(top, "root", plist_new_uid(0));
        plist_dict_set_item(root, "$top", top);
        plist_t list = plist_new_array();
        plist_array_append_item(list, plist_new_string("$null"));
        plist_dict_set_item(root, "$objects", list);
        edit(root);
        return toBinary(root);
    };
    auto good = KeyedUnarchiver::unarchivedValue(valid([](plist_t) {}), {});
    ASSERT_TRUE(good.ok()) << good.error();
    EXPECT_TRUE(good.value().isNull());

    std::vector<std::uint8_t> xml;
    {
        plist_t root = nullptr;
        auto bin = KeyedArchiver::archivedData("text");
        plist_from_bin(reinterpret_cast<const char*>(bin.data()), static_cast<uint32_t>(bin.size()), &root);
        char* text = nullptr;
        uint32_t length = 0;
        plist_to_xml(root, &text, &length);
        xml.assign(text, text + length);
        plist_to_xml_free(text);
        plist_free(root);
    }
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"not a property list", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"XML property list", xml},
        {"array at the top", toBinary(plist_new_array())},
        {"other archiver", valid([](plist_t r) { plist_dict_set_item(r, "$archiver", plist_new_string("Other")); })},
        {"archiver not a string", valid([](plist_t r) { plist_dict_set_item(r, "$archiver", plist_new_uint(1)); })},
        {"other version", valid([](plist_t r) { plist_dict_set_item(r, "$version", plist_new_uint(99999)); })},
        {"no $top", valid([](plist_t r) { plist_dict_remove_item(r, "$top"); })},
        {"$top not a dictionary", valid([](plist_t r) { plist_dict_set_item(r, "$top", plist_new_array()); })},
        {"no $objects", valid([](plist_t r) { plist_dict_remove_item(r, "$objects"); })},
        {"empty $objects", valid([](plist_t r) { plist_dict_set_item(r, "$objects", plist_new_array()); })},
        {"$objects without $null", valid([](plist_t r) {
             plist_t list = plist_new_array();
             plist_array_append_item(list, plist_new_string("null"));
             plist_dict_set_item(r, "$objects", list);
         })},
    };
    for (const auto& [what, data] : cases) {
        auto result = KeyedUnarchiver::unarchivedValue(data, {});
        EXPECT_FALSE(result.ok()) << what;
        EXPECT_FALSE(result.error().empty()) << what;
    }
}

TEST_F(ArchiveGraph, DamagedReferencesAndValuesAreErrors) {
    auto selfContaining = [] {
        plist_t array = plist_new_dict();
        plist_dict_set_item(array, "NS.objects", uidArray({1}));
        plist_dict_set_item(array, "$class", plist_new_uid(2));
        return craft({array, classRecord("NSArray")}, 1);
    };
    // Arrays of arrays, each holding the next twice: 2^60 items if expanded.
    auto doubling = [] {
        std::vector<plist_t> objects;
        const uint64_t levels = 60, classUid = levels + 1;
        for (uint64_t i = 1; i <= levels; ++i) {
            plist_t array = plist_new_dict();
            uint64_t next = i < levels ? i + 1 : 0;
            plist_dict_set_item(array, "NS.objects", uidArray({next, next}));
            plist_dict_set_item(array, "$class", plist_new_uid(classUid));
            objects.push_back(array);
        }
        objects.push_back(classRecord("NSArray"));
        return craft(objects, 1);
    };
    // Arrays nested deeper than any real archive.
    auto deep = [] {
        std::vector<plist_t> objects;
        const uint64_t levels = 5000, classUid = levels + 1;
        for (uint64_t i = 1; i <= levels; ++i) {
            plist_t array = plist_new_dict();
            plist_dict_set_item(array, "NS.objects", uidArray({i < levels ? i + 1 : 0}));
            plist_dict_set_item(array, "$class", plist_new_uid(classUid));
            objects.push_back(array);
        }
        objects.push_back(classRecord("NSArray"));
        return craft(objects, 1);
    };
    auto dictionary = [](plist_t keys, plist_t values, std::vector<plist_t> more) {
        plist_t d = plist_new_dict();
        plist_dict_set_item(d, "NS.keys", keys);
        plist_dict_set_item(d, "NS.objects", values);
        plist_dict_set_item(d, "$class", plist_new_uid(2));
        std::vector<plist_t> objects = {d, classRecord("NSDictionary")};
        objects.insert(objects.end(), more.begin(), more.end());
        return craft(objects, 1);
    };
    auto record = [](const char* className, const char* field, plist_t value) {
        plist_t r = plist_new_dict();
        if (value) plist_dict_set_item(r, field, value);
        plist_dict_set_item(r, "$class", plist_new_uid(2));
        return craft({r, classRecord(className)}, 1);
    };
    // Text with a character beyond ASCII is stored as UTF-16; patch its "XY" code units.
    auto withPatchedText = [](const std::string& to) {
        auto data = KeyedArchiver::archivedData("abc\u00e9XYZ");
        replaceOnce(data, std::string("\0X\0Y", 4), to);
        return data;
    };
    // ASCII text is stored byte for byte; bytes past 0x7f there are not text.
    auto asciiWith = [](const std::string& to) {
        auto data = KeyedArchiver::archivedData("abcXYZdef");
        replaceOnce(data, "XYZ", to);
        return data;
    };
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"root out of range", craft({}, 99)},
        {"array containing itself", selfContaining()},
        {"exponential expansion", doubling()},
        {"nesting too deep", deep()},
        {"record without class", craft({plist_new_dict()}, 1)},
        {"class reference out of range", [] {
             plist_t r = plist_new_dict();
             plist_dict_set_item(r, "$class", plist_new_uid(1000));
             return craft({r}, 1);
         }()},
        {"array without items", record("NSArray", "NS.objects", nullptr)},
        {"array items not references", [] {
             plist_t items = plist_new_array();
             plist_array_append_item(items, plist_new_string("x"));
             plist_t r = plist_new_dict();
             plist_dict_set_item(r, "NS.objects", items);
             plist_dict_set_item(r, "$class", plist_new_uid(2));
             return craft({r, classRecord("NSArray")}, 1);
         }()},
        {"uuid of 15 bytes", record("NSUUID", "NS.uuidbytes", plist_new_data("0123456789abcde", 15))},
        {"date without time", record("NSDate", "NS.time", plist_new_string("soon"))},
        {"mutable string without text", record("NSMutableString", "NS.string", plist_new_uint(3))},
        {"unpaired dictionary", dictionary(uidArray({3, 4}), uidArray({3}), {plist_new_string("a"), plist_new_string("b")})},
        {"mixed dictionary keys",
         dictionary(uidArray({3, 4}), uidArray({3, 4}), {plist_new_string("a"), plist_new_uint(4)})},
        {"real dictionary key", dictionary(uidArray({3}), uidArray({3}), {plist_new_real(1.5)})},
        {"NUL inside a string", withPatchedText(std::string("\0\0\0Y", 4))},
        {"invalid UTF-8", asciiWith("\xff\xfe\xc3")},
        // libplist cut such text at the NUL and the rest read as a shorter string.
        {"NUL inside ASCII text", asciiWith(std::string("X\0Z", 3))},
    };
    for (const auto& [what, data] : cases) {
        auto result = KeyedUnarchiver::unarchivedValue(data, kAllowed);
        EXPECT_FALSE(result.ok()) << what;
        EXPECT_FALSE(result.error().empty()) << what;
    }
    // Property lists that libplist itself would choke on: nesting that overflows its stack,
    // shared containers it would copy 2^40 times. Refused before libplist sees them.
    for (auto [count, fanout] : {std::pair<std::uint32_t, int>{200000, 1}, {40, 2}, {12, 15}}) {
        auto result = KeyedUnarchiver::unarchivedValue(nestedArrays(count, fanout), {});
        EXPECT_FALSE(result.ok()) << count << " arrays of " << fanout;
    }

    // An unpaired surrogate in UTF-16 text reads as U+FFFD and the rest of the text is kept
    // (libplist dropped it, and with it at times the character after it).
    auto lone = KeyedUnarchiver::unarchivedValue(withPatchedText(std::string("\xd8\x00\0Y", 4)), kAllowed);
    ASSERT_TRUE(lone.ok()) << lone.error();
    EXPECT_TRUE(lone.value() == ArchiveValue("abc\u00e9\ufffdYZ"));

    // The platform's own forms of mutable strings and data are read too.
    auto mutableString = KeyedUnarchiver::unarchivedValue(
        record("NSMutableString", "NS.string", plist_new_string("mutable")), {});
    ASSERT_TRUE(mutableString.ok()) << mutableString.error();
    EXPECT_TRUE(mutableString.value() == ArchiveValue("mutable"));
    auto mutableData = KeyedUnarchiver::unarchivedValue(record("NSMutableData", "NS.bytes", plist_new_data("ab", 2)), {});
    ASSERT_TRUE(mutableData.ok()) << mutableData.error();
    EXPECT_TRUE(mutableData.value() == ArchiveValue(ArchiveValue::Bytes{'a', 'b'}));
}

// A quit need not wait for a large archive: the decoder asks its keep-going question every
// few hundred records and, told no, fails the archive ("stopped") without decoding the rest.
TEST_F(ArchiveGraph, ADecodingStopsWhenToldNotToGoOn) {
    auto root = makeNode("root");
    for (int i = 0; i < 2000; ++i) root->add(makeNode("n" + std::to_string(i)));
    const std::vector<std::uint8_t> data = KeyedArchiver::archivedData(root);
    int asked = 0;
    auto stopped = KeyedUnarchiver::unarchivedValue(data, kAllowed, nullptr, [&asked] {
        ++asked;
        return asked < 3;
    });
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error(), "stopped");
    EXPECT_EQ(asked, 3);
    // Going on, the same bytes decode whole, asked once per few hundred references to records
    // (each node is met once as a child and once more as its children's parent).
    asked = 0;
    auto whole = KeyedUnarchiver::unarchivedValue(data, kAllowed, nullptr, [&asked] {
        ++asked;
        return true;
    });
    ASSERT_TRUE(whole.ok()) << whole.error();
    EXPECT_EQ(asked, static_cast<int>((2001 + 2000) / KeyedUnarchiver::kKeepGoingRecords));
}
