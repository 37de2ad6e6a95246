// What labels, image views and buttons hand to the context: the geometry of their content.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/graphics/ImageContext.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Look.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Nothing is drawn before the image is taken: the tests look at where an image lands and how large
// it is, not at its pixels.
Image blank(Size size) {
    gfx::ImageContext ctx(size, 1);
    return ctx.image();
}

// Takes the first four recorded values as x, y, width and height, so it suits only ops that record
// their rectangle first, as the image ops below do.
Rect rectOf(const gfx::RecordedOp& op) { return {op.values[0], op.values[1], op.values[2], op.values[3]}; }

}  // namespace

// The 20 by 10 image has the same 2:1 shape as the 100 by 50 view, so fitting, filling and
// stretching all end at the full bounds. Center and TopLeft keep the image's own size. Centred, it
// starts at (100 - 20) / 2 = 40 across and (50 - 10) / 2 = 20 down.
TEST(ContentDrawing, ImageViewsPlaceTheImageByTheirContentMode) {
    ImageView view({0, 0, 100, 50});
    view.setImage(blank({20, 10}));
    struct Case {
        ContentMode mode;
        gfx::ImageFit fit;
        Rect expected;
    } cases[] = {
        {ContentMode::Redraw, gfx::ImageFit::AspectFit, {0, 0, 100, 50}},
        {ContentMode::ScaleToFill, gfx::ImageFit::Stretch, {0, 0, 100, 50}},
        {ContentMode::Redraw, gfx::ImageFit::AspectFill, {0, 0, 100, 50}},
        {ContentMode::Center, gfx::ImageFit::AspectFit, {40, 20, 20, 10}},
        {ContentMode::TopLeft, gfx::ImageFit::AspectFit, {0, 0, 20, 10}},
    };
    // One view serves all the cases, so each pass sets both mode and fit. The context is new each
    // time, which lets the count below be exactly one.
    for (const auto& c : cases) {
        view.setContentMode(c.mode);
        view.setFit(c.fit);
        gfx::RecordingContext ctx;
        view.drawRect(ctx, view.bounds());
        auto drawn = ctx.ops("drawImage");
        ASSERT_EQ(drawn.size(), 1u);
        // The mode is printed as a number to tell which case failed.
        EXPECT_EQ(rectOf(drawn[0]), c.expected) << static_cast<int>(c.mode);
    }
    // A template image is a mask in the tint colour.
    view.setTemplate(true);
    // The loop left the view at TopLeft, so the mode has to be set again before the centred
    // rectangle can be expected.
    view.setContentMode(ContentMode::Center);
    gfx::RecordingContext ctx;
    view.drawRect(ctx, view.bounds());
    ASSERT_EQ(ctx.ops("drawTintedImage").size(), 1u);
    EXPECT_EQ(rectOf(ctx.ops("drawTintedImage")[0]), (Rect{40, 20, 20, 10}));
}

TEST(ContentDrawing, LabelsDrawAttributedRunsAndTheirShadow) {
    Label label({0, 0, 300, 40});
    gfx::AttributedText two{{{"Step 2.", gfx::Font::boldSystemFont(16), look::text()},
                             {" Plan it", gfx::Font::systemFont(16), look::tint()}}};
    label.setAttributedText(two);
    // The plain text is the runs joined as they are; the space between them belongs to the second
    // run.
    EXPECT_EQ(label.text(), "Step 2. Plan it");
    label.setShadowColor(gfx::Color::rgba(0, 0, 0, 0.5));
    label.setShadowOffset({0, 1});
    gfx::RecordingContext ctx;
    label.drawRect(ctx, label.bounds());
    auto shadows = ctx.ops("setShadow");
    // Stops the test here if nothing was recorded, because the next check indexes the first op.
    ASSERT_FALSE(shadows.empty());
    EXPECT_EQ(shadows[0].values[1], 1);  // the offset's height
    // Two fonts and two colours still reach the context as a single drawText op carrying the
    // joined text.
    ASSERT_EQ(ctx.ops("drawText").size(), 1u);
    EXPECT_EQ(ctx.ops("drawText")[0].text, "Step 2. Plan it");
    // Plain text replaces the runs.
    label.setText("Plain");
    EXPECT_FALSE(label.attributedText());
}

// The 20-point image has caps of 8 on each side, leaving a middle of 4 points. Across the
// 160-point button that middle has to cover 160 - 16 = 144 points.
TEST(ContentDrawing, ButtonBackgroundsStretchKeepingTheirCaps) {
    Button button(ButtonType::Custom, {0, 0, 160, 40});
    button.setBackgroundImage(blank({20, 20}), ControlStateNormal, {8, 8, 8, 8});
    // The two images differ in size so that the size alone tells which state's image was found.
    button.setBackgroundImage(blank({24, 24}), ControlStateHighlighted, {10, 10, 10, 10});
    button.setTitle("Go");
    gfx::RecordingContext ctx;
    button.drawRect(ctx, button.bounds());
    auto stretched = ctx.ops("drawStretchableImage");
    ASSERT_EQ(stretched.size(), 1u);
    EXPECT_EQ(rectOf(stretched[0]), (Rect{0, 0, 160, 40}));
    // The caps follow the rectangle in the recorded values, so index 4 is the first of them.
    EXPECT_EQ(stretched[0].values[4], 8);
    button.setHighlighted(true);
    EXPECT_EQ(button.backgroundImageForState(button.state())->size(), (Size{24, 24}));
    // An empty image takes the highlighted entry away. The button is still highlighted, so the
    // lookup now falls back to the normal state's 20-point image.
    button.setBackgroundImage(std::nullopt, ControlStateHighlighted);
    EXPECT_EQ(button.backgroundImageForState(button.state())->size(), (Size{20, 20}));
}

// A title's insets widen its room where they are negative: "Delete" beside its image in a
// right-aligned button, its title inset −5 on both sides, is drawn whole (it once ended "Del…").
TEST(ContentDrawing, ButtonTitlesKeepTheRoomTheirInsetsGive) {
    struct Case {
        ContentHorizontalAlignment alignment;
        ui::EdgeInsets titleInsets;
        double width;
        bool whole;
    };
    // Insets run top, left, bottom, right. At -5 left and right the title gains 10 points; at 5 it
    // loses 10. In the last case 60 points less 20 for the image and 10 for the insets leave 30,
    // too few for the title.
    const Case cases[] = {
        {ContentHorizontalAlignment::Right, {0, -5, 0, -5}, 110, true},
        {ContentHorizontalAlignment::Left, {0, 5, 0, 5}, 110, true},
        {ContentHorizontalAlignment::Left, {0, 5, 0, 5}, 60, false},  // too narrow: the ellipsis
    };
    for (const auto& c : cases) {
        Button button(ButtonType::System, {0, 0, c.width, 40});
        button.setTitle("Delete");
        button.setImage(blank({20, 20}));
        button.setContentHorizontalAlignment(c.alignment);
        button.setTitleEdgeInsets(c.titleInsets);
        gfx::RecordingContext ctx;
        button.drawRect(ctx, button.bounds());
        auto texts = ctx.ops("drawText");
        ASSERT_EQ(texts.size(), 1u);
        const double room = texts[0].values[2];
        // The width of the uncut title: the narrow case expects the drawn room to be smaller than
        // it.
        const double needed = button.titleRect().width;
        // The room may be wider than the text, so the text ends at its start plus the smaller of
        // the two. One point is allowed for rounding.
        EXPECT_LE(texts[0].values[0] + std::min(room, needed), c.width + 1) << "inside the button";
        if (c.whole) EXPECT_GE(room, needed) << c.width;
        else EXPECT_LT(room, needed) << c.width;
    }
}
