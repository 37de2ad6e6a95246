// The signs of materials drawn into small images, and their geometry.
#include <gtest/gtest.h>

#include <vector>

#include "core/kivMaterialResource.h"
#include "platform/graphics/RecordingContext.h"
#include "tests/core/RegistryTestSupport.h"

namespace {

// Only the type is set on a fresh material, so any difference between two images comes from the
// type alone.
platform::Image materialSignOf(int32_t type) {
    auto m = kivMaterialResource::create();
    m->setResourceType(type);
    return coretest::drawnSign([&](auto& ctx, const platform::Rect& rect) { m->drawSignInRect(rect, ctx); });
}

TEST(MaterialResourceSigns, EachKindDrawsItsOwnSign) {
    std::vector<platform::Image> signs;
    for (int32_t type = 0; type <= 5; ++type) {
        signs.push_back(materialSignOf(type));
        EXPECT_GT(coretest::paintedPixels(signs.back()), 50) << type;
    }
    // Six signs make 15 pairs. Starting b at a + 1 compares each pair once and never a sign with
    // itself.
    for (size_t a = 0; a < signs.size(); ++a)
        for (size_t b = a + 1; b < signs.size(); ++b)
            EXPECT_GT(coretest::differingPixels(signs[a], signs[b]), 10) << a << " vs " << b;
    EXPECT_EQ(coretest::differingPixels(signs[5], materialSignOf(9)), 0);  // above 5: product
}

TEST(MaterialResourceSigns, ProductBoxGeometry) {
    platform::gfx::RecordingContext ctx;
    kivMaterialResource::drawProductSignInRect(platform::Rect{0, 0, 40, 40}, ctx);
    // b = round(40 / 12) = 3; h' = 34; s = round(34 / 4) = 9 (8.5 away from zero); d = 25.
    auto widths = ctx.ops("setLineWidth");
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_DOUBLE_EQ(widths[0].values[0], 3);
    // The second width is b / 2 = 1.5, half that of the first.
    EXPECT_DOUBLE_EQ(widths[1].values[0], 1.5);
    auto moves = ctx.ops("moveTo");
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves[0].values, (std::vector<double>{3, 3}));
    auto lines = ctx.ops("lineTo");
    // The first corner lies at 3 + d = 28. The slanted edge then runs s = 9 both ways to (37, 12),
    // and 37 = 3 + 34 is the far side of the inner square.
    EXPECT_EQ(lines[0].values, (std::vector<double>{28, 3}));
    EXPECT_EQ(lines[1].values, (std::vector<double>{37, 12}));
    EXPECT_EQ(lines[2].values, (std::vector<double>{37, 37}));
    EXPECT_EQ(ctx.ops("closePath").size(), 1u);
    EXPECT_EQ(ctx.ops("stroke").size(), 2u);
}

TEST(MaterialResourceSigns, CoinsRunClockwiseBackThenFront) {
    platform::gfx::RecordingContext ctx;
    kivMaterialResource::drawCurrencySignInRect(platform::Rect{0, 0, 40, 40}, ctx);
    auto arcs = ctx.ops("addArc");
    ASSERT_EQ(arcs.size(), 2u);
    // h' = 34, s = round(34 / 6) = 6, d = 28, r = 14.
    EXPECT_DOUBLE_EQ(arcs[0].values[0], 3 + 14 + 6);
    EXPECT_DOUBLE_EQ(arcs[0].values[2], 14);
    EXPECT_DOUBLE_EQ(arcs[0].values[5], 1);
    // The front coin touches the left inner edge: its centre is 17, and 17 - 14 = 3.
    EXPECT_DOUBLE_EQ(arcs[1].values[0], 3 + 14);
    EXPECT_EQ(ctx.ops("addEllipse").size(), 1u);
}

}  // namespace
