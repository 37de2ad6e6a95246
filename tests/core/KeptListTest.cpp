// The kept list of a diagram's members and links: through random appends and erasures by key,
// by value and in passes, it must read exactly as a vector that erased the same items, the
// holes it keeps (and closes) never showing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "core/KeptList.h"

namespace {

struct Item {
    int id;
};

using Ptr = std::shared_ptr<Item>;

// Every way of reading the list against the vector.
::testing::AssertionResult readsAs(const KeptList<Item>& list, const std::vector<Ptr>& expected) {
    if (list.size() != expected.size()) return ::testing::AssertionFailure() << "size " << list.size() << " not " << expected.size();
    if (list.empty() != expected.empty()) return ::testing::AssertionFailure() << "empty";
    if (list.toVector() != expected) return ::testing::AssertionFailure() << "toVector";
    std::vector<Ptr> walked;
    list.forEachWithKey([&](const Ptr& p, uint64_t) { walked.push_back(p); });
    if (walked != expected) return ::testing::AssertionFailure() << "forEachWithKey";
    if (!expected.empty() && (list.front() != expected.front() || list.back() != expected.back()))
        return ::testing::AssertionFailure() << "front or back";
    if (std::distance(list.begin(), list.end()) != static_cast<std::ptrdiff_t>(expected.size()))
        return ::testing::AssertionFailure() << "distance";
    return ::testing::AssertionSuccess();
}

TEST(KeptList, ReadsAsAVectorThroughRandomChanges) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        KeptList<Item> list;
        std::vector<Ptr> expected;
        std::unordered_map<const Item*, uint64_t> keys;
        int next = 0;
        for (int step = 0; step < 4000; ++step) {
            const uint32_t op = rng() % 16;
            if (op < 7 || expected.empty()) {
                auto p = std::make_shared<Item>(Item{next++});
                keys[p.get()] = list.push_back(p);
                expected.push_back(p);
            } else if (op < 13) {
                // Mostly from the middle; now and then the first or the last.
                const std::size_t at = op == 7 ? 0 : op == 8 ? expected.size() - 1 : rng() % expected.size();
                const Ptr p = expected[at];
                ASSERT_TRUE(list.eraseKey(keys.at(p.get()), p.get()));
                expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
            } else if (op < 15) {
                const Ptr p = expected[rng() % expected.size()];
                ASSERT_TRUE(list.eraseValue(p.get()));
                std::erase(expected, p);
            } else {
                const int mod = 2 + static_cast<int>(rng() % 5);
                auto leaving = [&](const Ptr& p) { return p->id % mod == 0; };
                const auto before = expected.size();
                std::erase_if(expected, leaving);
                ASSERT_EQ(list.eraseIf(leaving), before - expected.size());
            }
            ASSERT_TRUE(readsAs(list, expected)) << "step " << step;
            ASSERT_EQ(list.verify(), "") << "step " << step;
            // Places read through [] close the holes first and change nothing else.
            if (step % 97 == 0 && !expected.empty()) {
                const std::size_t at = rng() % expected.size();
                ASSERT_EQ(list[at], expected[at]);
                ASSERT_TRUE(readsAs(list, expected));
                ASSERT_EQ(list.verify(), "");
            }
        }
    }
}

TEST(KeptList, AKeyErasesOnlyTheItemThatTookIt) {
    KeptList<Item> list;
    auto a = std::make_shared<Item>(Item{1}), b = std::make_shared<Item>(Item{2});
    const uint64_t ka = list.push_back(a);
    const uint64_t kb = list.push_back(b);
    EXPECT_LT(ka, kb);
    EXPECT_FALSE(list.eraseKey(ka, b.get()));  // another item's key
    EXPECT_FALSE(list.eraseKey(kb + 1, b.get()));  // no such key
    EXPECT_TRUE(readsAs(list, {a, b}));
    EXPECT_TRUE(list.eraseKey(ka, a.get()));
    EXPECT_FALSE(list.eraseKey(ka, a.get()));  // already gone
    EXPECT_TRUE(readsAs(list, {b}));
    // A record listed twice leaves with every copy when erased by value.
    list.push_back(a);
    list.push_back(b);
    EXPECT_TRUE(list.eraseValue(b.get()));
    EXPECT_TRUE(readsAs(list, {a}));
    EXPECT_FALSE(list.eraseValue(b.get()));
    // Keys keep growing after the list was emptied and filled again.
    list.clear();
    EXPECT_TRUE(readsAs(list, {}));
    EXPECT_GT(list.push_back(b), kb);
}

}  // namespace
