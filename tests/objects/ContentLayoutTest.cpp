// The content layout: the cursor's drops and overflow marks, the editing rectangles, the
// line height, the image fit and the timing area, checked by structure.
#include <gtest/gtest.h>

#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivLocation.h"
#include "core/kivWorkResource.h"
#include "execution/kivTiming.h"
#include "objects/kivProcess.h"
#include "platform/foundation/files/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/graphics/Text.h"

using platform::Rect;
using platform::gfx::RecordingContext;

namespace {

std::shared_ptr<kivProcess> object(const OptString& name = std::nullopt) {
    return makeRecord<kivProcess>(name, Rect{0, 0, 200, 100});
}

// The overflow marks: each a moveTo (cx, by - 1) followed by two lineTo, stroked with 0.5.
std::vector<double> marks(const RecordingContext& ctx) {
    std::vector<double> xs;
    const auto& ops = ctx.ops();
    size_t from = 0;
    for (size_t i = 0; i < ops.size(); ++i)
        if (ops[i].name == "setLineWidth" && ops[i].values[0] == 0.5) from = i;
    if (from == 0) return xs;
    for (size_t i = from; i < ops.size(); ++i)
        if (ops[i].name == "moveTo") xs.push_back(ops[i].values[0]);
    return xs;
}

// An object whose link, description, date, period, late start and image are all present.
std::shared_ptr<kivProcess> crowded() {
    auto o = object();
    o->setLinkRefDirect(std::string("https://example.org"));
    o->setDescription(std::string("Words"));
    o->setObjectDate(1.7e9);
    o->setObjectPeriodType(1);
    o->setLateStartTimeDirect(3600);
    platform::gfx::ImageContext img({4, 3});
    o->setImage(std::make_shared<platform::Image>(img.image()));
    return o;
}

TEST(ContentLayout, DroppedBlocksLeaveMarksFromTheRight) {
    struct Case {
        double width;
        std::vector<double> xs;
    };
    // Six blocks do not fit into a 5-point-high area.
    const Case cases[] = {
        {40, {32, 24, 16, 8}},              // the last mark lands at x + 8: no more
        {100, {92, 84, 76, 68, 60, 52}},    // all six
        {8, {}},                            // no room for marks at all
    };
    for (const auto& c : cases) {
        auto o = crowded();
        RecordingContext ctx;
        o->drawContent(ctx, Rect{0, 10, c.width, 5});
        EXPECT_EQ(marks(ctx), c.xs) << c.width;
        EXPECT_EQ(o->imageRect(), Rect{});
        EXPECT_EQ(o->imageScale(), 0);
    }
}

TEST(ContentLayout, NineteenPointsDropLinkAndDescription) {
    auto o = object();
    o->setLinkRefDirect(std::string("https://example.org"));
    o->setDescription(std::string("Words"));
    RecordingContext ctx;
    o->drawContent(ctx, Rect{10, 10, 150, 19});
    EXPECT_EQ(marks(ctx), (std::vector<double>{152, 144}));
    // The marks stand on the bottom line of the remaining area.
    EXPECT_EQ(ctx.ops("moveTo")[0].values[1], 10 + 19 - 1);
    EXPECT_TRUE(ctx.ops("drawText").empty());
}

TEST(ContentLayout, DrillDownMarkerReservesTheNameLine) {
    auto o = object();
    o->setDrillDownID(3);
    RecordingContext ctx;
    o->drawContent(ctx, o->contentRect());
    const Rect c = o->contentRect();
    EXPECT_EQ(o->storedNameRect(), (Rect{c.x, c.y, c.width - 24, 19}));
    // The editing rect of an empty name sits 3 lower, beside the marker.
    EXPECT_EQ(o->nameRect(), (Rect{c.x, c.y + 3, c.width - 24, 19}));
    auto frames = ctx.ops("addArc");
    EXPECT_EQ(frames.size(), 4u);  // the marker's rounded square
    EXPECT_EQ(ctx.ops("moveTo")[0].values, (std::vector<double>{c.x + c.width - 20 + 3, c.y + 3}));
}

TEST(ContentLayout, NameThenLinkAtTheBottomThenDescription) {
    auto o = object("Name");
    o->setDescription(std::string("Some description"));
    o->setLinkTitleDirect(std::string("Spec"));
    RecordingContext ctx;
    const Rect c{10, 20, 180, 150};
    o->drawContent(ctx, c);
    auto texts = ctx.ops("drawText");
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "Name");
    const double nh = texts[0].values[8];
    EXPECT_EQ(o->storedNameRect(), (Rect{10, 20, 180, nh}));
    EXPECT_EQ(texts[1].text, "Link");
    EXPECT_EQ(texts[2].text, "Spec");
    const Rect link = o->linkRect();
    EXPECT_DOUBLE_EQ(link.y + link.height, c.y + c.height);  // laid at the bottom
    EXPECT_EQ(texts[3].text, "Some description");
    EXPECT_EQ(texts[3].values[1], 20 + nh + 3);  // the description follows the name
    EXPECT_EQ(o->storedDescriptionRect().y, 20 + nh + 3);
    EXPECT_TRUE(marks(ctx).empty());
}

// A description longer than its room is cut at the last line that fits, which ends in an
// ellipsis; it never runs past the room.
TEST(ContentLayout, ALongDescriptionEndsInAnEllipsis) {
    auto o = object("Name");
    o->setDescription(std::string("Everything lives in diagrams: the Desktop is the top, and folders hold the rest"));
    RecordingContext ctx;
    const Rect c{0, 0, 130, 70};
    o->drawContent(ctx, c);
    auto texts = ctx.ops("drawText");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].values[6], static_cast<double>(platform::gfx::LineBreakMode::TruncateTail));
    EXPECT_LE(texts[1].values[1] + texts[1].values[8], c.maxY());
    EXPECT_EQ(o->storedDescriptionRect().height, texts[1].values[8]);
}

TEST(ContentLayout, LineHeightFollowsTheOwnFontSizes) {
    // A late-start row needs one line height: 14 with no own sizes, 17 for sizes 15 and 13.
    auto fits = [](int64_t a, int64_t b, double h) {
        auto o = object();
        o->setDescriptionFontSize(a);
        o->setDescriptionLabelFontSize(b);
        o->setLateStartTimeDirect(60);
        RecordingContext ctx;
        o->drawContent(ctx, Rect{0, 0, 100, h});
        return marks(ctx).empty();
    };
    EXPECT_TRUE(fits(0, 0, 14));
    EXPECT_FALSE(fits(0, 0, 13.9));
    EXPECT_TRUE(fits(15, 13, 17));
    EXPECT_FALSE(fits(15, 13, 16.9));
}

TEST(ContentLayout, ImageFitsTheRemainingArea) {
    auto o = object();
    platform::gfx::ImageContext img({400, 300});
    o->setImage(std::make_shared<platform::Image>(img.image()));
    RecordingContext ctx;
    o->drawContent(ctx, Rect{0, 0, 200, 150});
    EXPECT_NEAR(o->imageScale(), 140.0 / 300, 1e-12);
    const Rect r = o->imageRect();
    EXPECT_NEAR(r.x, (200 - 400 * 140.0 / 300) / 2, 1e-9);
    EXPECT_EQ(r.y, 5);
    EXPECT_NEAR(r.width, 186.67, 0.01);
    EXPECT_NEAR(r.height, 140, 1e-9);
}

TEST(ContentLayout, TimingAreaTakesTheBottomAndRunCount) {
    auto o = object("N");
    auto t = std::make_shared<kivTiming>();
    t->setRunCount(3);
    o->setRealTiming(t);
    RecordingContext ctx;
    o->drawContent(ctx, Rect{0, 0, 180, 100});
    auto texts = ctx.ops("drawText");
    ASSERT_GE(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "#3");
    EXPECT_EQ(texts[0].values[0], 3);
    EXPECT_EQ(texts[0].values[1], 100 - 24 + 7);
    // The editing rect leaves the timing strip out.
    EXPECT_LE(o->nameRect().height, 100 - 25);
}

TEST(ContentLayout, AssignmentRowsThenTheOwnAllocation) {
    auto o = object();
    auto ann = kivWorkResource::create();
    ann->setName(std::string("Ann Lee"));
    auto a = kivAssignment::create();
    a->setResource(ann);
    a->setUnits(50);
    o->addAssignment(a);
    auto copied = kivAssignment::create();  // copied from a parent: not shown
    copied->setResource(ann);
    copied->setSubtype(1);
    o->addAssignment(copied);
    auto store = kivLocation::create();
    store->setName(std::string("Store"));
    auto allocation = kivAllocation::create();
    allocation->setLocation(store);
    allocation->setObject(o);
    o->setAllocation(allocation);

    RecordingContext ctx;
    o->drawContent(ctx, Rect{0, 0, 180, 120});
    std::vector<std::string> texts;
    for (const auto& op : ctx.ops("drawText")) texts.push_back(op.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Ann Lee", "50%", "Store"}));
    // With assignments above, a thin separator divides the allocation from them.
    bool separator = false;
    for (const auto& op : ctx.ops("setLineWidth")) separator = separator || op.values[0] == 0.5;
    EXPECT_TRUE(separator);

    // Too little room: each block is one overflow mark.
    RecordingContext tight;
    o->drawContent(tight, Rect{0, 0, 180, 20});
    EXPECT_EQ(marks(tight), (std::vector<double>{172, 164}));
}

TEST(ContentLayout, EditingRectsWithoutTexts) {
    auto o = object();
    const Rect c = o->contentRect();
    EXPECT_EQ(o->nameRect(), (Rect{c.x, c.y + 3, c.width, 19}));
    // Empty name and description: the description's place starts 26 down, at most 25 high.
    EXPECT_EQ(o->descriptionRect(), (Rect{c.x, c.y + 26, c.width, 25}));
    o->setDescription(std::string("Only a description"));
    EXPECT_EQ(o->nameRect(), Rect{});
    const Rect d = o->descriptionRect();
    EXPECT_EQ(d.y, c.y);
    EXPECT_GT(d.height, 0);
    EXPECT_LT(d.height, 25);
}

}  // namespace
