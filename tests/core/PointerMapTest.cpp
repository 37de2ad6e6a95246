// The flat map of the diagram's indexes: through random insertions and erasures (runs that
// wrap around the end of the table, erasures inside and at the ends of runs, growth while
// runs are long) it must answer exactly as std::unordered_map; and the content extent built
// from it all at once must reach as far as one built an item at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <unordered_map>
#include <vector>

#include "core/PointerMap.h"
#include "core/geometry/ContentExtent.h"

namespace {

::testing::AssertionResult answersAs(const PointerMap<const int*, int>& map, const std::unordered_map<const int*, int>& expected,
                                     const std::vector<int>& keys) {
    if (map.size() != expected.size()) return ::testing::AssertionFailure() << "size " << map.size() << " not " << expected.size();
    for (const int& k : keys) {
        auto want = expected.find(&k);
        auto got = map.find(&k);
        if ((want == expected.end()) != (got == map.end())) return ::testing::AssertionFailure() << "key " << (&k - keys.data()) << " presence";
        if (got != map.end() && got->second != want->second) return ::testing::AssertionFailure() << "key " << (&k - keys.data()) << " value";
    }
    std::size_t walked = 0;
    map.forEach([&](const int* k, int v) {
        ++walked;
        auto want = expected.find(k);
        if (want == expected.end() || want->second != v) walked = std::numeric_limits<std::size_t>::max() / 2;
    });
    if (walked != expected.size()) return ::testing::AssertionFailure() << "forEach";
    return ::testing::AssertionSuccess();
}

TEST(PointerMap, AnswersAsAHashMapThroughRandomEdits) {
    // Few keys for the table, so that runs meet, wrap and are cut by erasures.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        const std::size_t keyCount = 8 + rng() % 120;
        std::vector<int> keys(keyCount);
        PointerMap<const int*, int> map;
        if (seed % 3 == 0) map.reserve(keyCount);
        std::unordered_map<const int*, int> expected;
        for (int step = 0; step < 600; ++step) {
            const int* k = &keys[rng() % keyCount];
            switch (rng() % 4) {
                case 0:
                case 1: {
                    const int v = static_cast<int>(rng() % 1000);
                    auto [it, made] = map.try_emplace(k, v);
                    auto [want, wantMade] = expected.try_emplace(k, v);
                    ASSERT_EQ(made, wantMade) << "seed " << seed << " step " << step;
                    ASSERT_EQ(it->second, want->second);
                    break;
                }
                case 2:
                    ASSERT_EQ(map.erase(k), expected.erase(k)) << "seed " << seed << " step " << step;
                    break;
                default:
                    map[k] += 1;
                    expected[k] += 1;
                    break;
            }
            ASSERT_TRUE(answersAs(map, expected, keys)) << "seed " << seed << " step " << step;
        }
        map.clear();
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(map.find(&keys[0]), map.end());
    }
}

TEST(PointerMap, RefusesMissingAndNullKeysAndMovesKeepEntries) {
    int a = 0, b = 0;
    PointerMap<const int*, int> map;
    EXPECT_THROW(map.at(&a), std::out_of_range);
    // Null, the mark of a free slot, is found nowhere and taken nowhere.
    EXPECT_EQ(map.find(nullptr), map.end());
    EXPECT_THROW(map.try_emplace(nullptr, 1), std::invalid_argument);
    map[&a] = 7;
    EXPECT_EQ(map.find(nullptr), map.end());
    EXPECT_EQ(map.erase(static_cast<const int*>(nullptr)), 0u);
    PointerMap<const int*, int> moved(std::move(map));
    EXPECT_EQ(moved.at(&a), 7);
    EXPECT_EQ(moved.count(&b), 0u);
    map = std::move(moved);
    EXPECT_EQ(map.at(&a), 7);
}

// The extent with room for every item made at once (as a load builds it) and one grown item by
// item agree, through an item given twice, edges at or below the origin and not-a-number
// edges, and erasures of the farthest items afterwards.
TEST(ContentExtentBuild, AllAtOnceReachesAsItemByItem) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<int> items(8);
    std::vector<std::pair<const void*, ContentExtent::Edges>> given = {
        {&items[0], {100, 50}}, {&items[1], {300, 20}},  {&items[2], {300, 400}}, {&items[3], {0, -5}},
        {&items[4], {nan, 30}}, {&items[1], {250, 420}}, {&items[5], {-1, nan}},  {&items[6], {250, 400}},
    };
    ContentExtent atOnce, oneByOne;
    atOnce.reserve(given.size());
    for (const auto& [item, edges] : given) {
        for (ContentExtent* e : {&atOnce, &oneByOne}) e->putLink(static_cast<const kivLink*>(item), {0, 0, edges.right, edges.bottom});
    }
    auto same = [&](float right, float bottom) {
        for (const ContentExtent* e : {&atOnce, &oneByOne}) {
            EXPECT_EQ(e->reach().right, right);
            EXPECT_EQ(e->reach().bottom, bottom);
            EXPECT_EQ(e->size(), 7u);
        }
    };
    same(300, 420);
    for (ContentExtent* e : {&atOnce, &oneByOne}) e->erase(&items[2]), e->erase(&items[6]);
    EXPECT_EQ(atOnce.reach().right, 250);
    EXPECT_EQ(atOnce.reach().bottom, 420);
    for (ContentExtent* e : {&atOnce, &oneByOne}) e->erase(&items[1]);
    EXPECT_EQ(atOnce.reach().right, 100);
    EXPECT_EQ(atOnce.reach().bottom, 50);
    EXPECT_EQ(oneByOne.reach().right, 100);
    EXPECT_EQ(oneByOne.reach().bottom, 50);
    for (ContentExtent* e : {&atOnce, &oneByOne}) e->erase(&items[0]), e->erase(&items[4]);
    EXPECT_EQ(atOnce.reach().right, 0);
    EXPECT_EQ(atOnce.reach().bottom, 0);
}

}  // namespace
