// The signs of work resources drawn into small images, and their geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "core/kivWorkResource.h"
#include "platform/graphics/RecordingContext.h"
#include "tests/core/RegistryTestSupport.h"

namespace {

// Checks the signs in two ways. Painted images are compared by their pixels, to show that the
// kinds differ and that an unknown type falls back to the person. A recording context keeps the
// drawing calls, so that the geometry can be compared as numbers.
platform::Image workResourceSignOf(int32_t type) {
    auto r = kivWorkResource::create();
    r->setResourceType(type);
    return coretest::drawnSign([&](auto& ctx, const platform::Rect& rect) { r->drawSignInRect(rect, ctx); });
}

TEST(WorkResourceSigns, EachKindDrawsItsOwnSign) {
    auto man = workResourceSignOf(0), equipment = workResourceSignOf(1), company = workResourceSignOf(2);
    for (const auto* img : {&man, &equipment, &company}) EXPECT_GT(coretest::paintedPixels(*img), 100);
    EXPECT_GT(coretest::differingPixels(man, equipment), 50);
    EXPECT_GT(coretest::differingPixels(man, company), 50);
    EXPECT_GT(coretest::differingPixels(equipment, company), 50);
    EXPECT_EQ(coretest::differingPixels(man, workResourceSignOf(7)), 0);  // unknown types are people
}

// The sizes follow the height of 100: the head is 22 wide, centred on x = 10 + 40 / 2 = 30, so it
// starts at 30 - 11 = 19. The body starts at the same x on the lower edge, 20 + 100 = 120.
TEST(WorkResourceSigns, PersonGeometry) {
    platform::gfx::RecordingContext ctx;
    kivWorkResource::drawManSignInRect(platform::Rect{10, 20, 40, 100}, ctx);
    auto moves = ctx.ops("moveTo");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_DOUBLE_EQ(moves[0].values[0], 30 - 11);
    EXPECT_DOUBLE_EQ(moves[0].values[1], 120);
    auto arcs = ctx.ops("addArc");
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].values, (std::vector<double>{30, 62, 17, M_PI, 2 * M_PI, 0}));  // over the top
    auto heads = ctx.ops("addEllipse");
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].values, (std::vector<double>{19, 20, 22, 22}));
    EXPECT_EQ(ctx.ops("fill").size(), 2u);
    EXPECT_TRUE(ctx.ops("stroke").empty());

    // The head is painted, the corner is not.
    auto img = workResourceSignOf(0);
    EXPECT_GT(img.pixel(20, 4).a, 0);
    EXPECT_EQ(img.pixel(1, 1).a, 0);
}

TEST(WorkResourceSigns, CompanyIsTwoPeopleAndAThirdHead) {
    platform::gfx::RecordingContext ctx;
    kivWorkResource::drawCompanySignInRect(platform::Rect{0, 0, 100, 100}, ctx);
    EXPECT_EQ(ctx.ops("addArc").size(), 2u);
    auto heads = ctx.ops("addEllipse");
    ASSERT_EQ(heads.size(), 3u);
    // The third head fits a person 82 high: half its width is 0.11 * 82 = 9.02, so it starts at
    // 40.98, centred on 50.
    EXPECT_NEAR(heads[2].values[0], 50 - 0.11 * 82, 1e-9);
    EXPECT_NEAR(heads[2].values[1], 0, 1e-9);
}

}  // namespace
