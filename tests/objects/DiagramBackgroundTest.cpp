// A diagram's background: the three grid passes and the frame, the header band with its
// name, lock and returned width, and the footer band's switch and texts.
#include <gtest/gtest.h>

#include <set>

#include "core/AppDelegate_Base.h"
#include "platform/foundation/log/Log.h"
#include "core/kivDiagramm.h"
#include "objects/kivFolder.h"
#include "objects/kivProcess.h"
#include "platform/graphics/RecordingContext.h"

using platform::Rect;
using platform::gfx::RecordingContext;

namespace {

class DiagramBackground : public ::testing::Test {
protected:
    void SetUp() override { delegate = AppDelegate_Base::create(); }
    // The grid and footer settings are saved into no database here.
    platform::log::Capture log;
    std::shared_ptr<AppDelegate_Base> delegate;
};

// Positions of the vertical (x) and horizontal (y) lines stroked with `width`.
struct Lines {
    std::vector<double> xs, ys;
};
Lines gridLines(const RecordingContext& ctx, double width) {
    Lines out;
    double current = -1;
    for (const auto& op : ctx.ops()) {
        if (op.name == "setLineWidth") current = op.values[0];
        if (op.name != "moveTo" || current != width) continue;
        if (op.values[1] == 12) out.xs.push_back(op.values[0]);
        else out.ys.push_back(op.values[1]);
    }
    return out;
}

TEST_F(DiagramBackground, GridPassesAndFrame) {
    delegate->setIsGrid(true);
    auto d = kivDiagramm::diagrammWithName("D", Rect{0, 0, 200, 150});
    RecordingContext ctx;
    d->draw(ctx);
    const Lines fine = gridLines(ctx, 0.5), medium = gridLines(ctx, 1), coarse = gridLines(ctx, 1.5);
    EXPECT_EQ(fine.xs, (std::vector<double>{22, 32, 42, 52, 72, 82, 92, 102, 122, 132, 142, 152, 172}));
    EXPECT_EQ(fine.ys, (std::vector<double>{22, 32, 42, 52, 72, 82, 92, 102, 122}));
    EXPECT_EQ(medium.xs, (std::vector<double>{62, 162}));
    EXPECT_EQ(medium.ys, (std::vector<double>{62}));
    EXPECT_EQ(coarse.xs, (std::vector<double>{112}));
    EXPECT_EQ(coarse.ys, (std::vector<double>{112}));
    // The frame: a 2-point path from (12, 12) round to (188, 138).
    auto lines = ctx.ops("lineTo");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 3].values, (std::vector<double>{188, 138}));
    EXPECT_EQ(lines.back().values, (std::vector<double>{12, 12}));

    delegate->setIsGrid(false);
    RecordingContext plain;
    d->draw(plain);
    EXPECT_EQ(plain.ops("moveTo").size(), 1u);  // the frame only
}

TEST_F(DiagramBackground, HeaderWidthAndLock) {
    auto d = kivDiagramm::diagrammWithName("Plan", Rect{0, 0, 800, 600});
    RecordingContext ctx;
    EXPECT_EQ(d->drawHeader(ctx), 300);
    EXPECT_EQ(ctx.ops("addRect")[0].values, (std::vector<double>{12, 12, 776, 30}));
    auto name = ctx.ops("drawText")[0];
    EXPECT_EQ(name.values[0], 22);
    EXPECT_EQ(name.values[1], 17);
    EXPECT_EQ(name.values[4], 17);  // the name at 17 points
    EXPECT_TRUE(ctx.ops("addArc").empty());  // not locked

    auto wide = kivDiagramm::diagrammWithName(std::string(60, 'W'), Rect{0, 0, 800, 600});
    RecordingContext wideCtx;
    const float used = wide->drawHeader(wideCtx);
    const double drawn = wideCtx.ops("drawText")[0].values[7];
    EXPECT_GT(drawn, 300);
    EXPECT_FLOAT_EQ(used, static_cast<float>(drawn) + 25);

    d->setIsHiddenOrLocked(true);
    RecordingContext locked;
    d->drawHeader(locked);
    auto arcs = locked.ops("addArc");
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(arcs[0].values[0], 776.0 / 2 + 12);  // centred at the band's middle
    EXPECT_EQ(arcs[0].values[1], 22);
}

TEST_F(DiagramBackground, FooterFollowsItsSwitchAndText) {
    auto d = kivDiagramm::diagrammWithName("D", Rect{0, 0, 600, 400});
    RecordingContext off;
    d->drawFooter(off);
    EXPECT_TRUE(off.ops().empty());
    EXPECT_EQ(d->footerHeight(), 0);

    d->setIsFlagA(true);
    EXPECT_FALSE(d->isFooter());  // no text and no parent

    auto folder = makeRecord<kivFolder>("F", Rect{});
    d->setParent(folder);
    EXPECT_FALSE(d->isFooter());  // the parent is a folder
    auto owner = makeRecord<kivProcess>("P", Rect{});
    d->setParent(owner);
    EXPECT_TRUE(d->isFooter());
    d->setParent(nullptr);

    delegate->setCopyrightString(std::string("Made by us"));
    EXPECT_TRUE(d->isFooter());
    EXPECT_EQ(d->footerHeight(), 20);
    RecordingContext ctx;
    d->drawFooter(ctx);
    EXPECT_EQ(ctx.ops("addRect")[0].values, (std::vector<double>{12, 368, 576, 20}));
    auto texts = ctx.ops("drawText");
    ASSERT_GE(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Made by us");
    // Narrower than the text rect: right-aligned against its right edge.
    EXPECT_DOUBLE_EQ(texts[0].values[0] + texts[0].values[2], 22 + 556);
}

}  // namespace
