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

// A list and the vector it must read as, appended to together.
struct Mirrored {
    KeptList<Item> list;
    std::vector<Ptr> expected;
    std::unordered_map<const Item*, uint64_t> keys;
    int next = 0;

    void append() {
        auto p = std::make_shared<Item>(Item{next++});
        keys[p.get()] = list.push_back(p);
        expected.push_back(p);
    }
};

TEST(KeptList, ReadsAsAVectorThroughRandomChanges) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        Mirrored m;
        auto& [list, expected, keys, next] = m;
        for (int step = 0; step < 4000; ++step) {
            const uint32_t op = rng() % 16;
            if (op < 7 || expected.empty()) {
                m.append();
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

// A walk gives what a walk of a copy taken at its start gives, while its calls change the
// list: appends, erasures by key, by value and in passes, and a nested walk. An item
// erased while walks are on lives until the last one ends, and the holes close only then.
TEST(KeptList, AWalkReadsAsACopyWhileItsCallsChangeTheList) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        Mirrored m;
        auto& [list, expected, keys, next] = m;
        for (int i = 0; i < 400; ++i) m.append();
        const std::vector<Ptr> atStart = expected;
        std::vector<std::weak_ptr<Item>> erasedDuringWalk;
        std::vector<const Item*> visited, nested;
        std::unordered_map<const Item*, bool> gone;
        list.walk([&](Item& item) {
            visited.push_back(&item);
            EXPECT_FALSE(gone[&item]) << "an item erased before its turn was visited";
            const uint32_t op = rng() % 10;
            if (op < 3) {
                m.append();
            } else if (op < 6 && !expected.empty()) {
                const Ptr p = expected[rng() % expected.size()];
                erasedDuringWalk.push_back(p);
                gone[p.get()] = true;
                if (op == 5)
                    list.eraseValue(p.get());
                else
                    list.eraseKey(keys.at(p.get()), p.get());
                std::erase(expected, p);
            } else if (op == 6 && nested.empty()) {
                list.walk([&](Item& inner) { nested.push_back(&inner); });
            } else if (op == 7) {
                const int id = item.id;
                const auto before = expected.size();
                std::erase_if(expected, [&](const Ptr& p) {
                    if (p->id % 50 != id % 50 || p.get() == &item) return false;
                    erasedDuringWalk.push_back(p);
                    return gone[p.get()] = true;
                });
                EXPECT_EQ(list.eraseIf([&](const Ptr& p) { return p->id % 50 == id % 50 && p.get() != &item; }),
                          before - expected.size());
            }
            // The item in hand and every erased one are still alive, whatever left the list.
            EXPECT_GE(item.id, 0);
            for (const auto& w : erasedDuringWalk) EXPECT_FALSE(w.expired());
            // Places still read right while the holes stay open.
            if (!expected.empty()) {
                EXPECT_EQ(list[expected.size() / 2], expected[expected.size() / 2]);
            }
        });
        std::vector<const Item*> want;
        for (const auto& p : atStart)
            if (std::find(visited.begin(), visited.end(), p.get()) != visited.end() || !gone[p.get()]) want.push_back(p.get());
        EXPECT_EQ(visited, want);
        ASSERT_TRUE(readsAs(list, expected));
        EXPECT_EQ(list.verify(), "");
        // Once the walk has ended, what left the list is let go.
        expected.clear();
        for (const auto& w : erasedDuringWalk) {
            if (std::find_if(atStart.begin(), atStart.end(), [&](const Ptr& p) { return p == w.lock(); }) == atStart.end()) {
                EXPECT_TRUE(w.expired());
            }
        }
    }
}

// The list replaced while it is walked: the walk ends with the items it had, none of the
// new ones, and the old ones live until then.
TEST(KeptList, AWalkEndsOnAListClearedUnderIt) {
    KeptList<Item> list;
    std::vector<std::weak_ptr<Item>> old;
    for (int i = 0; i < 5; ++i) {
        auto p = std::make_shared<Item>(Item{i});
        old.push_back(p);
        list.push_back(std::move(p));
    }
    std::vector<int> visited;
    list.walk([&](Item& item) {
        visited.push_back(item.id);
        if (item.id == 1) {
            list.clear();
            list.push_back(std::make_shared<Item>(Item{100}));
        }
        EXPECT_EQ(item.id, visited.back());
    });
    EXPECT_EQ(visited, (std::vector<int>{0, 1}));
    for (const auto& w : old) EXPECT_TRUE(w.expired());
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front()->id, 100);
}

}  // namespace
