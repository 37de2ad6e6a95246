// The drill-down preview of a diagram, checked by the structure of its drawing: the rectangle
// used, the scale, the clip with its zigzag edges, the dashed marks and the faded layers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivProcess.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/RecordingContext.h"

namespace {

using platform::Point;
using platform::Rect;
using platform::gfx::RecordedOp;
using platform::gfx::RecordingContext;

class Preview : public ::testing::Test {
protected:
    void SetUp() override { d = kivDiagramm::diagrammWithName("D", Rect{0, 0, 6000, 6000}); }
    std::shared_ptr<kivObject> box(const Rect& r) {
        auto o = makeRecord<kivProcess>("P", r);
        d->addObject(o);
        return o;
    }
    // The points of the path that was built before the first operation named `until`.
    static std::vector<Point> pathBefore(const RecordingContext& ctx, const std::string& until) {
        std::vector<Point> pts;
        for (const auto& op : ctx.ops()) {
            if (op.name == until) break;
            if (op.name == "beginPath") pts.clear();
            if (op.name == "moveTo" || op.name == "lineTo") pts.push_back({op.values[0], op.values[1]});
        }
        return pts;
    }
    std::vector<double> alphas(const RecordingContext& ctx) {
        std::vector<double> out;
        for (const auto& op : ctx.ops("setAlpha")) out.push_back(op.values[0]);
        return out;
    }
    std::shared_ptr<kivDiagramm> d;
};

TEST_F(Preview, AnEmptyDiagramDrawsNothing) {
    RecordingContext ctx;
    EXPECT_EQ(d->drawPreview(ctx, {0, 0, 200, 200}), (Rect{}));
    EXPECT_TRUE(ctx.ops().empty());
}

TEST_F(Preview, ATinyDiagramIsCentredAtTheLargestScale) {
    auto a = box({100, 100, 100, 80});
    auto b = box({300, 100, 100, 80});
    auto link = d->linkFrom(a, b);
    RecordingContext ctx;
    // Content 300 x 80 at 0.25 is 75 x 20, centred in the 196 wide area.
    const Rect used = d->drawPreview(ctx, {10, 20, 200, 200});
    EXPECT_EQ(used, (Rect{12, 22, 196, 20}));
    const auto clips = ctx.ops("clipToRect");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].values, (std::vector<double>{10, 20, 200, 24}));
    EXPECT_TRUE(ctx.ops("clip").empty());
    EXPECT_EQ(alphas(ctx), (std::vector<double>{1.0}));
    // The link's start (200, 140) lands at left + (200 - 100) * 0.25, top + (140 - 100) * 0.25.
    const double left = 12 + std::round((196 - 75) / 2.0);
    const Point start = link->points()[0].point;
    bool found = false;
    for (const auto& op : ctx.ops("moveTo"))
        found |= op.values[0] == std::round(left + (start.x - 100) * 0.25) && op.values[1] == std::round(22 + (start.y - 100) * 0.25);
    EXPECT_TRUE(found);
    // No clipped edge is marked.
    for (const auto& op : ctx.ops("setLineDash")) EXPECT_NE(op.values, (std::vector<double>{0, 5, 5}));
    // The state is given back as it was found.
    EXPECT_EQ(ctx.ops("save").size(), ctx.ops("restore").size());
}

TEST_F(Preview, AVeryLargeDiagramIsClippedWithZigzagEdges) {
    box({12, 42, 100, 80});
    box({5000, 5000, 100, 80});
    RecordingContext ctx;
    const Rect used = d->drawPreview(ctx, {0, 0, 300, 300});
    // Scale 0.08 (the smallest), both sides cut by 5.
    EXPECT_EQ(used, (Rect{2, 2, 291, 291}));
    ASSERT_EQ(ctx.ops("clip").size(), 1u);
    const std::vector<Point> clip = pathBefore(ctx, "clip");
    const std::vector<Point> expected{{0, 292},   {0, 0},     {292, 0},   {292, 126}, {287, 141}, {297, 151}, {292, 166},
                                      {292, 292}, {166, 292}, {151, 297}, {141, 287}, {126, 292}, {0, 292}};
    ASSERT_EQ(clip.size(), expected.size());
    for (size_t i = 0; i < clip.size(); ++i) {
        EXPECT_EQ(clip[i].x, expected[i].x) << i;
        EXPECT_EQ(clip[i].y, expected[i].y) << i;
    }
    // The clipped edges are stroked dashed, after the clip is gone.
    const auto dashes = ctx.ops("setLineDash");
    ASSERT_EQ(dashes.size(), 1u);
    EXPECT_EQ(dashes[0].values, (std::vector<double>{0, 5, 5}));
    const auto strokes = ctx.ops("stroke");
    ASSERT_FALSE(strokes.empty());
    EXPECT_EQ(strokes.back().strokeColor, platform::gfx::Color::black());
    const std::vector<Point> marks = pathBefore(ctx, "__end");
    EXPECT_EQ(marks.front().x, 292);
    EXPECT_EQ(marks.front().y, 0);
    EXPECT_EQ(marks.back().x, 0);
    EXPECT_EQ(marks.back().y, 292);
}

TEST_F(Preview, ASmallClippedAreaHasNoZigzags) {
    box({12, 42, 100, 80});
    box({5000, 5000, 100, 80});
    RecordingContext ctx;
    EXPECT_EQ(d->drawPreview(ctx, {0, 0, 60, 100}), (Rect{2, 2, 51, 91}));
    // Under 150 high and 70 wide: straight edges, and the width is not cut for the zigzag.
    EXPECT_EQ(pathBefore(ctx, "clip"),
              (std::vector<Point>{{0, 92}, {0, 0}, {55, 0}, {55, 92}, {0, 92}}));
}

TEST_F(Preview, NeighbouringLayersAreFaded) {
    for (int i = 0; i < 5; ++i) {
        auto l = kivDiagramLayer::create();
        l->setOrderNo(i);
        d->loadObjectLink(l);
    }
    for (int layer = 0; layer < 5; ++layer) {
        auto o = box({100.0 + layer * 200, 100, 100, 80});
        o->setLayers(kivObject::layerBit(layer));
    }
    struct Case {
        int64_t active;
        std::vector<double> alphas;
    };
    // From the top layer down: two above at 0.1 and 0.3, the active one, one below at 0.07.
    for (const Case& c : {Case{0, {0.1, 0.3, 1.0}}, Case{2, {0.1, 0.3, 1.0, 0.07}}}) {
        d->setActiveLayer(c.active);
        RecordingContext ctx;
        d->drawPreview(ctx, {0, 0, 400, 400});
        EXPECT_EQ(alphas(ctx), c.alphas) << "active " << c.active;
    }
}

TEST_F(Preview, DrawsIntoAnImage) {
    box({100, 100, 100, 80});
    box({400, 300, 100, 80});
    platform::gfx::ImageContext ctx(platform::Size{200, 200});
    const Rect used = d->drawPreview(ctx, {0, 0, 200, 200});
    ASSERT_EQ(used, (Rect{2, 2, 196, 70}));
    const platform::Image image = ctx.image();
    if (const char* out = std::getenv("PLENVIO_PREVIEW_PNG")) image.writeToFile(out);
    // Something is painted inside the used rectangle, nothing below it.
    int painted = 0;
    for (int y = 2; y < 72; ++y)
        for (int x = 2; x < 198; ++x) painted += image.pixel(x, y).a != 0;
    EXPECT_GT(painted, 100);
    for (int y = 80; y < 200; y += 3)
        for (int x = 0; x < 200; x += 3) ASSERT_EQ(image.pixel(x, y).a, 0) << x << "," << y;
}

}  // namespace
