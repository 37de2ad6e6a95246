// Damaged archives: every truncation and many thousands of random changes of a real archive
// must each give a value or an error; the sanitizer build turns any crash, overflow or leak
// into a failure.
#include <gtest/gtest.h>

#include <random>

#include "tests/foundation/ArchiveTestClasses.h"

using namespace platform;
using namespace archive_test;

namespace {

// A tree with every kind of value, a shared leaf, back references and a subclass.
std::vector<std::uint8_t> realArchive() {
    auto leaf = std::make_shared<Leaf>();
    leaf->label = "shared leaf ✓";
    leaf->number = -123456789012;
    auto root = makeNode("root");
    root->rect = {10.5, 20.25, 300, 0.125};
    root->weight = 0.7f;
    root->extra = ArchiveValue::StringDictionary{
        {"date", ArchiveValue::Date{1700000000.5}},
        {"uuid", ArchiveValue::UUIDBytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"bytes", ArchiveValue::Bytes{0, 1, 2, 3, 250}},
        {"set", ArchiveValue::Set{{"a", std::int64_t{2}, 3.5}}},
        {"byNumber", ArchiveValue::NumberDictionary{{1, "one"}, {4294967295, false}}},
    };
    for (int i = 0; i < 4; ++i) {
        std::shared_ptr<Node> child = i == 2 ? std::make_shared<SubNode>() : makeNode("");
        child->name = "child " + std::to_string(i);
        child->leaf = leaf;
        child->extra = ArchiveValue::Array{i, "x", ArchiveValue()};
        root->add(child);
        auto grandchild = makeNode("grandchild é " + std::to_string(i));
        grandchild->weight = 1.0f / static_cast<float>(i + 3);
        child->add(grandchild);
    }
    return KeyedArchiver::archivedData(root);
}

struct Outcome {
    int values = 0;
    int errors = 0;
};

// Decodes the bytes; a value that comes out is archived again, and (for every eighth value,
// to keep the run short) that archive must read back through libplist as the same value:
// archiving what it decodes to gives the same bytes.
void decode(const std::vector<std::uint8_t>& data, Outcome& outcome) {
    auto result = KeyedUnarchiver::unarchivedValue(data, {"TestNode", "TestLeaf"});
    if (!result.ok()) {
        ASSERT_FALSE(result.error().empty());
        ++outcome.errors;
        return;
    }
    ++outcome.values;
    auto again = KeyedArchiver::archivedData(result.value());
    if (outcome.values % 8 != 1) return;
    auto reread = KeyedUnarchiver::unarchivedValue(again, {"TestNode", "TestLeaf"});
    ASSERT_TRUE(reread.ok()) << reread.error();
    ASSERT_EQ(KeyedArchiver::archivedData(reread.value()), again);
}

}  // namespace

class ArchiveMutation : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestClasses();
        original = realArchive();
        Outcome outcome;
        decode(original, outcome);
        ASSERT_EQ(outcome.values, 1);
    }
    std::vector<std::uint8_t> original;
};

TEST_F(ArchiveMutation, EveryTruncationGivesAValueOrAnError) {
    Outcome outcome;
    for (size_t length = 0; length < original.size(); ++length)
        decode(std::vector<std::uint8_t>(original.begin(), original.begin() + length), outcome);
    EXPECT_EQ(outcome.errors + outcome.values, static_cast<int>(original.size()));
    EXPECT_GT(outcome.errors, 0);
}

TEST_F(ArchiveMutation, RandomChangesGiveAValueOrAnError) {
    std::mt19937 rng(20261214);
    std::uniform_int_distribution<size_t> position(0, original.size() - 1);
    std::uniform_int_distribution<int> bit(0, 7), byte(0, 255), kind(0, 4), count(2, 8);
    const std::uint8_t special[] = {0x00, 0xff, 0x7f, 0x80, 0x0f, 0xf0, 0x01, 0x10};
    Outcome outcome;
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::uint8_t> data = original;
        switch (kind(rng)) {
        case 0:  // one bit
            data[position(rng)] ^= static_cast<std::uint8_t>(1u << bit(rng));
            break;
        case 1:  // several bits anywhere
            for (int n = count(rng); n > 0; --n) data[position(rng)] ^= static_cast<std::uint8_t>(1u << bit(rng));
            break;
        case 2:  // one byte, any value
            data[position(rng)] = static_cast<std::uint8_t>(byte(rng));
            break;
        case 3:  // one byte, a value that often means a length, a marker or an offset
            data[position(rng)] = special[byte(rng) % sizeof special];
            break;
        default:  // a run of bytes in the trailer and offset table, where counts and sizes live
            for (int n = count(rng); n > 0; --n) {
                size_t tail = std::min<size_t>(original.size(), 64);
                data[original.size() - 1 - position(rng) % tail] = static_cast<std::uint8_t>(byte(rng));
            }
            break;
        }
        decode(data, outcome);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(outcome.values + outcome.errors, 20000);
    EXPECT_GT(outcome.values, 0);
    EXPECT_GT(outcome.errors, 0);
}
