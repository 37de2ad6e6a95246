// Location signs and role pictograms: drawn into small images, slot by slot.
#include <gtest/gtest.h>

#include "core/kivLocation.h"
#include "platform/graphics/RecordingContext.h"
#include "tests/core/RegistryTestSupport.h"

namespace {

using LS = kivLocation;

// Every sign starts from a fresh location with nothing but its type set, so two images can differ
// only because of the type and may be compared pixel by pixel.
platform::Image locationSignOf(int32_t type) {
    auto l = LS::create();
    l->setLocationType(type);
    return coretest::drawnSign([&](auto& ctx, const platform::Rect& rect) { l->drawSignInRect(rect, ctx); });
}

TEST(LocationSigns, EachKindDrawsItsOwnSign) {
    auto geo = locationSignOf(0), info = locationSignOf(1), logical = locationSignOf(2);
    for (const auto* img : {&geo, &info, &logical}) EXPECT_GT(coretest::paintedPixels(*img), 50);
    EXPECT_GT(coretest::differingPixels(geo, info), 10);
    EXPECT_GT(coretest::differingPixels(geo, logical), 10);
    EXPECT_GT(coretest::differingPixels(info, logical), 10);
    // Type 5 has no sign of its own: it must come out exactly as type 0, without one differing
    // pixel.
    EXPECT_EQ(coretest::differingPixels(geo, locationSignOf(5)), 0);
}

std::vector<double> rectOf(const platform::gfx::RecordedOp& op) { return op.values; }

TEST(LocationSigns, HomeAloneHasWallsAndADoor) {
    platform::gfx::RecordingContext ctx;
    // h = 140: b = 10; inner 120 × 120 at (10, 10); s = 72; x0 = 34, y0 = 58.
    EXPECT_EQ(LS::drawlocationRoleIcon(LS::kHome, platform::Rect{0, 0, 140, 140}, ctx), 0u);
    auto rects = ctx.ops("addRect");
    ASSERT_EQ(rects.size(), 1u);  // the door; the walls are part of the roof's line
    // The door is s / 3 = 24 wide and starts 24 to the right of x0, so it covers 58 to 82, centred
    // on 70, the middle of the rectangle.
    EXPECT_EQ(rectOf(rects[0]), (std::vector<double>{34 + 24, 58 + 10, 24, 12 + 24}));
}

TEST(LocationSigns, HomeWithWarehouseIsOneSlotWithACrossAndNoDoor) {
    const uint64_t mask = LS::kHome | LS::kWarehouse;
    // The two bits share one slot, so the count is 1 and a single draw call has to clear both,
    // returning 0.
    EXPECT_EQ(LS::locationRoleIconCount(mask), 1);
    platform::gfx::RecordingContext ctx;
    EXPECT_EQ(LS::drawlocationRoleIcon(mask, platform::Rect{0, 0, 140, 140}, ctx), 0u);
    auto rects = ctx.ops("addRect");
    ASSERT_EQ(rects.size(), 1u);  // the square, no door
    // The square has its corner at (x0, y0) and the full side s = 72. Its being the only rectangle
    // shows that the warehouse bit suppresses the door.
    EXPECT_EQ(rectOf(rects[0]), (std::vector<double>{34, 58, 72, 72}));
}

TEST(LocationSigns, ArrowsFirstThenTheHouse) {
    const uint64_t mask = LS::kHome | LS::kSource | LS::kDestination;
    ASSERT_EQ(LS::locationRoleIconCount(mask), 2);
    platform::gfx::RecordingContext first;
    // The return value is the mask still to be drawn. Source and destination go together in the
    // first slot, so the caller passes what is left, the home bit, on to the next slot.
    uint64_t rest = LS::drawlocationRoleIcon(mask, platform::Rect{0, 0, 28, 28}, first);
    EXPECT_EQ(rest, static_cast<uint64_t>(LS::kHome));
    EXPECT_EQ(first.ops("addRect").size(), 1u);  // the empty square under the arrows
    platform::gfx::RecordingContext second;
    EXPECT_EQ(LS::drawlocationRoleIcon(rest, platform::Rect{28, 0, 28, 28}, second), 0u);
    platform::gfx::RecordingContext none;
    EXPECT_EQ(LS::drawlocationRoleIcon(0, platform::Rect{0, 0, 28, 28}, none), 0u);
    EXPECT_TRUE(none.ops().empty());

    // Every slot of a full mask gets drawn, one role group at a time.
    uint64_t all = LS::kWarehouse | LS::kWorkplace | LS::kLandmark | LS::kHome | LS::kSource | LS::kDestination;
    int64_t slots = LS::locationRoleIconCount(all);
    auto img = coretest::drawnSign([&](auto& ctx, const platform::Rect&) {
        uint64_t m = all;
        // Feeding each result into the next call must use up the mask in exactly the counted
        // number of slots. If the count and the drawing grouped the bits differently, a bit would
        // be left over here.
        for (int64_t i = 0; i < slots; ++i) m = LS::drawlocationRoleIcon(m, platform::Rect{0, 0, 40, 40}, ctx);
        EXPECT_EQ(m, 0u);
    });
    EXPECT_GT(coretest::paintedPixels(img), 50);
}

}  // namespace
