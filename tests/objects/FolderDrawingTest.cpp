// Folder drawing by structure: state colours and the cross, the second sheet, the sharing
// marks and the thumbnail's corner radius.
#include <gtest/gtest.h>

#include <cmath>

#include "core/kivDiagramm.h"
#include "execution/kivTiming.h"
#include "objects/ColorIdentifiers.h"
#include "objects/kivFolder.h"
#include "platform/graphics/RecordingContext.h"

using platform::gfx::RecordingContext;

namespace {

// The rect runs from (100, 100) to (300, 220), and the expected coordinates in the tests below are
// worked out from these numbers.
std::shared_ptr<kivFolder> folder() {
    auto f = std::dynamic_pointer_cast<kivFolder>(kivObject::kivObjectByType(ObjectTypeFolder));
    f->initWithName(std::string("F"), {100, 100, 200, 120});
    return f;
}

std::shared_ptr<kivTiming> timedFolder(kivObject& o, float progress) {
    auto t = std::make_shared<kivTiming>();
    t->setProgress(progress);
    o.setRealTiming(t);
    return t;
}

// Looks for a moveTo with a lineTo directly after it. Direction counts and the coordinates must
// match exactly, so a line drawn from its other end is not found.
bool hasLine(const RecordingContext& ctx, double x0, double y0, double x1, double y1) {
    const auto& ops = ctx.ops();
    for (std::size_t i = 0; i + 1 < ops.size(); ++i) {
        if (ops[i].name == "moveTo" && ops[i + 1].name == "lineTo" && ops[i].values == std::vector<double>{x0, y0} &&
            ops[i + 1].values == std::vector<double>{x1, y1})
            return true;
    }
    return false;
}

TEST(FolderDrawing, StatesAndTheCross) {
    // A failed folder shows its colours and the cross even with its timing hidden.
    auto failed = folder();
    auto t = timedFolder(*failed, 0.5f);
    t->setStart(10);
    t->setEnd(20);
    t->setIsStopped(true);
    failed->setIsShowTiming(false);
    RecordingContext ctx;
    failed->draw(ctx);
    // The last stroke is compared because the cross is drawn over the finished folder. Its lines
    // start at y 115, the top edge 100 plus the corner radius 15, and so leave the tab strip free.
    EXPECT_EQ(ctx.ops("stroke").back().strokeColor, kivObject::getColor(ctFailed).color);
    EXPECT_TRUE(hasLine(ctx, 100, 115, 300, 220));
    EXPECT_TRUE(hasLine(ctx, 300, 115, 100, 220));

    // A running folder is drawn in the base colours, without a cross.
    auto running = folder();
    timedFolder(*running, 0.5f);
    RecordingContext base;
    running->draw(base);
    EXPECT_EQ(base.ops("stroke")[0].strokeColor, kivObject::getColor(ctBase).color);
    EXPECT_FALSE(hasLine(base, 100, 115, 300, 220));
}

TEST(FolderDrawing, SheetAndSharingMarks) {
    auto f = folder();
    RecordingContext plain;
    f->draw(plain);
    EXPECT_EQ(plain.ops("addRect").size(), 0u);     // no contents: no second sheet
    EXPECT_EQ(plain.ops("addEllipse").size(), 0u);  // mode 0: no mark
    const double r = 15;
    struct Case {
        int32_t mode;
        std::size_t dots;
        std::size_t lines;
    };
    // The mode goes in through setAltCount, the field that syncMode reads, so the rules of
    // setSyncMode play no part here.
    for (const Case c : {Case{1, 4, 0}, Case{2, 3, 2}}) {
        auto shared = folder();
        shared->setAltCount(static_cast<uint64_t>(c.mode));
        RecordingContext ctx;
        shared->draw(ctx);
        EXPECT_EQ(ctx.ops("addEllipse").size(), c.dots) << c.mode;
        // Radius 15 / 5 = 3 tells the cloud's arcs from the arcs of the folder's outline.
        std::size_t cloud = 0;  // the cloud's three arcs
        for (const auto& op : ctx.ops("addArc"))
            if (op.values[2] == r / 5) ++cloud;
        EXPECT_EQ(cloud, 3u) << c.mode;
        std::size_t lines = 0;
        // With r = 15 the two marked lines end at x 131.875 and 137.875. The tolerance takes up
        // floating-point rounding.
        for (const auto& op : ctx.ops("lineTo"))
            if (std::abs(op.values[0] - (100 + 2.125 * r)) < 1e-9 || std::abs(op.values[0] - (100 + 2.525 * r)) < 1e-9)
                ++lines;
        EXPECT_EQ(lines, c.lines) << c.mode;
    }
    // The content area lies 6 in from the left and right edges. It ends at 119.2 + 93.6 = 212.8,
    // which is 7.2 above the folder's bottom edge at 220.
    const platform::Rect c = f->contentRectFor(f->rect());
    EXPECT_NEAR(c.x, 106, 1e-9);
    EXPECT_NEAR(c.y, 119.2, 1e-9);
    EXPECT_NEAR(c.width, 188, 1e-9);
    EXPECT_NEAR(c.height, 93.6, 1e-9);
}

TEST(FolderDrawing, ThumbnailCornerRadius) {
    struct Case {
        double scale;
        double radius;  // the tab arc's radius
    };
    // 1.7 * 15 * k: 0.05 gives 1.275 -> 1 -> raised to 2; 0.01 gives 0.255 -> 0, kept.
    for (const Case c : {Case{0.05, 2}, Case{0.01, 0}, Case{0.2, 5}}) {
        auto f = folder();
        RecordingContext ctx;
        f->drawPreview(ctx, {0, 0}, c.scale, {0, 0});
        const auto arcs = ctx.ops("addArc");
        // Even at radius 0 the arc has to be recorded, or arcs[0] would not exist. Scale 0.2 gives
        // 5.1, which is cut to 5 and needs no raising.
        ASSERT_FALSE(arcs.empty());
        EXPECT_EQ(arcs[0].values[2], c.radius) << c.scale;
    }
}

}  // namespace
