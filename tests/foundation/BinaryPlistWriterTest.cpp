// Property lists we write must read back through libplist as the same tree, value for value,
// whatever the widths of counts, references and offsets come to.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>

#include "platform/foundation/archives/BinaryPlistCheck.h"
#include "platform/foundation/archives/BinaryPlistWriter.h"

using namespace platform;
using Ref = BinaryPlistWriter::Ref;

namespace {

struct Tree {
    plist_t node = nullptr;
    explicit Tree(plist_t n = nullptr) : node(n) {}
    Tree(const Tree&) = delete;
    ~Tree() {
        if (node) plist_free(node);
    }
};

// Deep equality; reals compare by bits so -0.0 and NaN count. Dictionary keys are taken from
// the expected tree only, so a damaged key in the read tree is never iterated.
::testing::AssertionResult sameTree(plist_t expected, plist_t actual, const std::string& path = "") {
    if (!actual) return ::testing::AssertionFailure() << path << ": missing";
    plist_type type = plist_get_node_type(expected);
    if (plist_get_node_type(actual) != type) return ::testing::AssertionFailure() << path << ": other type";
    switch (type) {
    case PLIST_BOOLEAN: {
        std::uint8_t a = 0, b = 0;
        plist_get_bool_val(expected, &a);
        plist_get_bool_val(actual, &b);
        if (a != b) return ::testing::AssertionFailure() << path << ": other boolean";
        break;
    }
    case PLIST_UINT: {
        std::uint64_t a = 0, b = 0;
        plist_get_uint_val(expected, &a);
        plist_get_uint_val(actual, &b);
        if (a != b) return ::testing::AssertionFailure() << path << ": " << b << " for " << a;
        break;
    }
    case PLIST_UID: {
        std::uint64_t a = 0, b = 0;
        plist_get_uid_val(expected, &a);
        plist_get_uid_val(actual, &b);
        if (a != b) return ::testing::AssertionFailure() << path << ": uid " << b << " for " << a;
        break;
    }
    case PLIST_REAL: {
        double a = 0, b = 0;
        plist_get_real_val(expected, &a);
        plist_get_real_val(actual, &b);
        if (std::memcmp(&a, &b, sizeof a) != 0) return ::testing::AssertionFailure() << path << ": " << b << " for " << a;
        break;
    }
    case PLIST_STRING: {
        std::uint64_t la = 0, lb = 0;
        const char* a = plist_get_string_ptr(expected, &la);
        const char* b = plist_get_string_ptr(actual, &lb);
        if (std::string(a, la) != std::string(b, lb))
            return ::testing::AssertionFailure() << path << ": \"" << std::string(b, lb) << "\" for \"" << a << "\"";
        break;
    }
    case PLIST_DATA: {
        std::uint64_t la = 0, lb = 0;
        const char* a = plist_get_data_ptr(expected, &la);
        const char* b = plist_get_data_ptr(actual, &lb);
        if (la != lb || (la && std::memcmp(a, b, la) != 0)) return ::testing::AssertionFailure() << path << ": other bytes";
        break;
    }
    case PLIST_ARRAY: {
        std::uint32_t n = plist_array_get_size(expected);
        if (plist_array_get_size(actual) != n) return ::testing::AssertionFailure() << path << ": other length";
        for (std::uint32_t i = 0; i < n; ++i) {
            auto r = sameTree(plist_array_get_item(expected, i), plist_array_get_item(actual, i),
                              path + "[" + std::to_string(i) + "]");
            if (!r) return r;
        }
        break;
    }
    case PLIST_DICT: {
        if (plist_dict_get_size(actual) != plist_dict_get_size(expected))
            return ::testing::AssertionFailure() << path << ": other key count";
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(expected, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(expected, it, &key, &value);
            if (!key) break;
            std::string k = key;
            free(key);
            auto r = sameTree(value, plist_dict_get_item(actual, k.c_str()), path + "/" + k);
            if (!r) {
                free(it);
                return r;
            }
        }
        free(it);
        break;
    }
    default:
        return ::testing::AssertionFailure() << path << ": unexpected type";
    }
    return ::testing::AssertionSuccess();
}

// Builds one value both through the writer and as libplist's own tree.
struct Both {
    BinaryPlistWriter writer;
    std::vector<plist_t> nodes;  // by Ref; containers take ownership of their items
    std::vector<bool> used;

    Ref add(Ref ref, plist_t node) {
        if (ref >= nodes.size()) {
            nodes.resize(ref + 1, nullptr);
            used.resize(ref + 1, false);
        }
        if (!nodes[ref]) nodes[ref] = node;
        else plist_free(node);  // a shared scalar: the same object again
        return ref;
    }
    plist_t take(Ref ref) { return used[ref] ? plist_copy(nodes[ref]) : (used[ref] = true, nodes[ref]); }

    Ref integer(std::int64_t v) { return add(writer.integer(v), plist_new_uint(static_cast<std::uint64_t>(v))); }
    Ref real(double v) { return add(writer.real(v), plist_new_real(v)); }
    Ref boolean(bool v) { return add(writer.boolean(v), plist_new_bool(v)); }
    Ref uid(std::uint64_t v) { return add(writer.uid(v), plist_new_uid(v)); }
    Ref string(const std::string& v, const std::string& readsAs) {
        return add(writer.string(v), plist_new_string(readsAs.c_str()));
    }
    Ref string(const std::string& v) { return string(v, v); }
    Ref data(const std::vector<std::uint8_t>& v) {
        return add(writer.data(v.data(), v.size()), plist_new_data(reinterpret_cast<const char*>(v.data()), v.size()));
    }
    Ref array(const std::vector<Ref>& items) {
        plist_t node = plist_new_array();
        for (Ref r : items) plist_array_append_item(node, take(r));
        return add(writer.array(items), node);
    }
    Ref dictionary(const std::vector<std::pair<std::string, Ref>>& entries) {
        plist_t node = plist_new_dict();
        std::vector<Ref> keys, values;
        for (const auto& [k, v] : entries) {
            keys.push_back(writer.string(k));
            values.push_back(v);
            plist_dict_set_item(node, k.c_str(), take(v));
        }
        return add(writer.dictionary(keys, values), node);
    }

    // Writes with `top` as root, checks the shape and reads the bytes back through libplist.
    ::testing::AssertionResult readsBackAs(Ref top) {
        auto bytes = writer.finish(top);
        std::string shape = archive_format::checkBinaryPlistShape(bytes.data(), bytes.size());
        if (!shape.empty()) return ::testing::AssertionFailure() << shape;
        Tree read;
        plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()), &read.node);
        return sameTree(nodes[top], read.node);
    }
    ~Both() {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i] && !used[i]) plist_free(nodes[i]);
    }
};

}  // namespace

TEST(BinaryPlistWriter, ScalarsOfEveryWidthReadBack) {
    const std::int64_t ints[] = {0,          1,          255,        256,       65535, 65536, 4294967295LL,
                                 4294967296LL, -1, std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max()};
    const double reals[] = {0.5, 0.1, -0.0, 1e308, 4.9e-324, -2.5, HUGE_VAL, 16777217.0};
    const std::uint64_t uids[] = {0, 255, 256, 65536, 4294967295ULL};  // libplist reads 32-bit UIDs
    Both both;
    std::vector<Ref> items;
    for (auto v : ints) items.push_back(both.integer(v));
    for (auto v : reals) items.push_back(both.real(v));
    for (auto v : uids) items.push_back(both.uid(v));
    items.push_back(both.boolean(true));
    items.push_back(both.boolean(false));
    items.push_back(both.string(""));
    items.push_back(both.string("fourteen chars"));  // count still in the marker
    items.push_back(both.string("fifteen chars!!"));  // count as an integer after it
    items.push_back(both.string(std::string(70000, 'x')));
    items.push_back(both.string("Grüße ✓ 😀 \xF0\x9F\x8C\x8D"));  // UTF-16 with surrogate pairs
    items.push_back(both.string(std::string("cut\0here", 8), "cut"));
    items.push_back(both.string("bad \xC3 \xFF end", "bad \xEF\xBF\xBD \xEF\xBF\xBD end"));
    items.push_back(both.data({}));
    items.push_back(both.data(std::vector<std::uint8_t>(300, 7)));
    EXPECT_TRUE(both.readsBackAs(both.array(items)));
}

TEST(BinaryPlistWriter, ContainersWithWideReferencesReadBack) {
    // More than 65,536 objects make references four bytes wide, and the offsets too.
    Both both;
    std::vector<Ref> numbers;
    for (int i = 0; i < 70000; ++i) numbers.push_back(both.integer(i * 3));
    Ref big = both.array(numbers);
    std::vector<std::pair<std::string, Ref>> entries;
    for (int i = 0; i < 20; ++i) entries.emplace_back("key " + std::to_string(i), both.string("value " + std::to_string(i)));
    entries.emplace_back("numbers", big);
    entries.emplace_back("empty", both.array({}));
    entries.emplace_back("nested", both.dictionary({{"inner", both.array({both.boolean(true), both.uid(5)})}}));
    EXPECT_TRUE(both.readsBackAs(both.dictionary(entries)));
    EXPECT_GT(both.writer.objectCount(), 65536u);
}

TEST(BinaryPlistWriter, EqualScalarsAreSharedAndContainersAreNot) {
    BinaryPlistWriter writer;
    Ref one = writer.integer(1);
    EXPECT_EQ(writer.integer(1), one);
    EXPECT_EQ(writer.string("key"), writer.string("key"));
    EXPECT_EQ(writer.uid(7), writer.uid(7));
    // Values that only look alike stay apart.
    std::set<Ref> distinct = {one, writer.real(1.0), writer.boolean(true), writer.uid(1), writer.string("1"),
                              writer.real(0.0), writer.real(-0.0)};
    EXPECT_EQ(distinct.size(), 7u);
    const Ref items[] = {one};
    EXPECT_NE(writer.array(items), writer.array(items));
}

// UIDs and integers are shared whether they are found by value or by hash, on either side of
// where the one way gives over to the other, and the two kinds never share with each other.
TEST(BinaryPlistWriter, NumbersAreSharedOnEitherSideOfEveryLimit) {
    const std::int64_t values[] = {0, 1, 65535, 65536, 65537, (1 << 24) - 1, 1 << 24, (1 << 24) + 1, 4294967295LL};
    BinaryPlistWriter writer;
    std::vector<Ref> uids, integers;
    for (auto v : values) {
        uids.push_back(writer.uid(static_cast<std::uint64_t>(v)));
        integers.push_back(writer.integer(v));
    }
    for (int i = 0; i < 5000; ++i) writer.string("between " + std::to_string(i));
    std::set<Ref> all;
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(writer.uid(static_cast<std::uint64_t>(values[i])), uids[i]) << values[i];
        EXPECT_EQ(writer.integer(values[i]), integers[i]) << values[i];
        all.insert(uids[i]);
        all.insert(integers[i]);
    }
    EXPECT_EQ(all.size(), 2 * std::size(values));
    EXPECT_EQ(writer.integer(-1), writer.integer(-1));
}

// Sharing holds across the growth of the table of scalars: every value written again, after
// tens of thousands of others, finds its first reference and adds no object.
TEST(BinaryPlistWriter, SharingSurvivesManyDistinctScalars) {
    BinaryPlistWriter writer;
    std::vector<Ref> first;
    for (int i = 0; i < 30000; ++i) first.push_back(i % 2 ? writer.string("s" + std::to_string(i)) : writer.uid(i));
    const std::size_t count = writer.objectCount();
    EXPECT_EQ(count, 30000u);
    for (int i = 0; i < 30000; ++i)
        ASSERT_EQ(i % 2 ? writer.string("s" + std::to_string(i)) : writer.uid(i), first[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(writer.objectCount(), count);
}

// The bytes of a small list are fixed: stored files and peers compare and read them, so the
// layout (object order, sharing, widths, the offset table and trailer) must not drift.
TEST(BinaryPlistWriter, TheBytesOfASmallListAreFixed) {
    BinaryPlistWriter writer;
    std::vector<Ref> items;
    for (int i = 0; i < 16; ++i) items.push_back(writer.integer(i % 5 * 100));  // 15 and more: the count follows
    items.push_back(writer.integer(65536));
    items.push_back(writer.integer(-2));
    items.push_back(writer.real(0.5));
    items.push_back(writer.real(0.1));
    items.push_back(writer.uid(3));
    items.push_back(writer.uid(3));
    items.push_back(writer.boolean(false));
    const std::uint8_t bytes[] = {1, 2, 3};
    items.push_back(writer.data(bytes, 3));
    items.push_back(writer.string("Grüße"));
    const Ref keys[] = {writer.string("list"), writer.string("a key of sixteen")};
    const Ref values[] = {writer.array(items), writer.string("list")};
    const auto out = writer.finish(writer.dictionary(keys, values));
    std::string hex;
    for (std::uint8_t b : out) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
    EXPECT_EQ(hex,
              "62706c69737430301000106410c811012c110190120001000013fffffffffffffffe223f000000233fb999999999999a"
              "80030843010203650047007200fc00df0065546c6973745f101061206b6579206f66207369787465656eaf1019000102"
              "030400010203040001020304000506070809090a0b0cd20d0e0f0d080a0c0e11141922273032333742475a7600000000"
              "0000010100000000000000110000000000000010000000000000007b");
}
