// The prepared cell (regioncuts::CellShape) against the plain test it stands in for: on random
// rectangles and cells, meets() answers what cutMeets answers, and mayMeet() rules out only
// cuts that cutMeets finds apart from the cell, and rules out a box only with all inside it.
#include <gtest/gtest.h>

#include <random>

#include "objects/RegionCuts.h"

namespace {

constexpr double kW = 4000, kH = 3000;
constexpr ClipperLib::cInt kMargin = 4;

std::shared_ptr<VtxPolygon> polygonOf(const ClipperLib::Path& path) { return VtxPolygon::polygonFromPath(path); }

TEST(RegionCuts, ShapeAnswersAsCutMeetsOnRandomCells) {
    std::mt19937 rng(7);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    int met = 0, apart = 0, ruledOut = 0, boxesRuledOut = 0;
    for (int round = 0; round < 3000; ++round) {
        // Whole or fractional corners: the separators' rounding must be covered either way.
        const bool whole = round % 2 == 0;
        auto coord = [&](double lo, double hi) { return whole ? std::round(uniform(lo, hi)) : uniform(lo, hi); };
        const platform::Rect a{coord(100, 3700), coord(100, 2700), coord(10, 250), coord(10, 200)};
        // A cell of a few polygons about a, some reaching far, some small.
        VtxPolygonList cell;
        const int polygons = 1 + static_cast<int>(rng() % 2);
        for (int k = 0; k < polygons; ++k) {
            const double spread = uniform(50, 1500);
            const double cx = a.midX() + uniform(-spread, spread), cy = a.midY() + uniform(-spread, spread);
            ClipperLib::Path path;
            const int corners = 3 + static_cast<int>(rng() % 6);
            for (int i = 0; i < corners; ++i)
                path.emplace_back(static_cast<ClipperLib::cInt>(std::clamp(cx + uniform(-spread, spread), 12.0, kW - 12)),
                                  static_cast<ClipperLib::cInt>(std::clamp(cy + uniform(-spread, spread), 42.0, kH - 12)));
            cell.push_back(polygonOf(path));
        }
        const regioncuts::CellShape shape(cell, a, kMargin);
        for (int j = 0; j < 20; ++j) {
            const platform::Rect b{coord(-100, 3900), coord(-100, 2900), coord(10, 250), coord(10, 200)};
            const ClipperLib::Path cut = regioncuts::cutPath(kW, kH, a, b);
            const bool expected = regioncuts::cutMeets(cut, cell, kMargin);
            ASSERT_EQ(shape.meets(cut), expected) << "round " << round << " b " << j;
            if (!shape.mayMeet(b)) {
                ++ruledOut;
                ASSERT_FALSE(expected) << "round " << round << " b " << j;
            }
            // A box ruled out rules out all inside it (a bucket of objects passed over whole).
            const platform::Rect box{b.minX() - uniform(0, 400), b.minY() - uniform(0, 400), 0, 0};
            const platform::Rect around{box.x, box.y, b.maxX() + uniform(0, 400) - box.x, b.maxY() + uniform(0, 400) - box.y};
            if (!shape.mayMeet(around)) {
                ++boxesRuledOut;
                ASSERT_FALSE(shape.mayMeet(b)) << "round " << round << " b " << j;
            }
            ++(expected ? met : apart);
        }
    }
    // Both answers and the ruling out were exercised.
    EXPECT_GT(met, 5000);
    EXPECT_GT(apart, 5000);
    EXPECT_GT(ruledOut, 2000);
    EXPECT_GT(boxesRuledOut, 1000);
}

// A cut whose edge passes the cell at the margin meets it; a point further, it does not.
TEST(RegionCuts, ShapeKeepsTheMargin) {
    const platform::Rect a{100, 500, 100, 100}, b{100, 100, 100, 100};
    const ClipperLib::Path cut = regioncuts::cutPath(kW, kH, a, b);  // all above y = 350
    for (const auto& [top, meets] : std::vector<std::pair<ClipperLib::cInt, bool>>{{350, true}, {354, true}, {355, false}}) {
        const VtxPolygonList cell{polygonOf({{20, top}, {900, top}, {900, 900}, {20, 900}})};
        const regioncuts::CellShape shape(cell, a, kMargin);
        EXPECT_EQ(regioncuts::cutMeets(cut, cell, kMargin), meets) << top;
        EXPECT_EQ(shape.meets(cut), meets) << top;
        if (meets) {
            EXPECT_TRUE(shape.mayMeet(b)) << top;
        }
    }
    // Point-like objects: the cell's points lie about as far from all of a as from its
    // nearest point, so only the allowance for the margin and the rounding keeps b in.
    const platform::Rect dotA{1000, 1000, 1, 1}, dotB{2000, 1000, 1, 1};
    const ClipperLib::Path upright = regioncuts::cutPath(kW, kH, dotA, dotB);  // right of x = 1500
    const VtxPolygonList speck{polygonOf({{1495, 1000}, {1496, 1000}, {1496, 1001}, {1495, 1001}})};
    ASSERT_TRUE(regioncuts::cutMeets(upright, speck, kMargin));
    EXPECT_TRUE(regioncuts::CellShape(speck, dotA, kMargin).mayMeet(dotB));
    // Far beyond the objects between, a cut cannot come near: ruled out without its path.
    const VtxPolygonList cell{polygonOf({{20, 380}, {900, 380}, {900, 900}, {20, 900}})};
    const regioncuts::CellShape shape(cell, a, kMargin);
    EXPECT_FALSE(shape.mayMeet({3000, 50, 100, 40}));
}

}  // namespace
