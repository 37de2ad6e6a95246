// The proxy's face through the recording context: the outline with its square corner, the
// border without a master, the badge, the name and the master drawn inside, and the rects.
#include <numbers>
#include <gtest/gtest.h>

#include <cmath>

#include "execution/kivProxy.h"
#include "objects/ColorIdentifiers.h"
#include "objects/kivIconView.h"
#include "platform/graphics/RecordingContext.h"
#include "tests/execution/RunEngineFixture.h"

using platform::Rect;
using platform::gfx::RecordingContext;
using namespace runtest;

namespace {


class ProxyDrawing : public RunEngineTest {
protected:
    std::shared_ptr<kivProxy> proxy() {
        other = kivDiagramm::diagrammWithName(std::string("Other"), Rect{0, 0, 1000, 800});
        auto p = makeRecord<kivProxy>(std::string("P"), Rect{0, 0, 200, 100});
        other->addObject(p, true);
        return p;
    }

    static std::vector<std::string> texts(const RecordingContext& ctx) {
        std::vector<std::string> out;
        for (const auto& op : ctx.ops("drawText")) out.push_back(op.text);
        return out;
    }

    std::shared_ptr<kivDiagramm> other;
};

TEST_F(ProxyDrawing, WithoutAMaster) {
    auto p = proxy();
    RecordingContext ctx;
    p->draw(ctx);
    const auto moves = ctx.ops("moveTo");
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves[0].values, (std::vector<double>{10, 0}));
    const auto arcs = ctx.ops("addArc");
    ASSERT_GE(arcs.size(), 3u);
    EXPECT_EQ(arcs[0].values, (std::vector<double>{190, 10, 10, -std::numbers::pi / 2, 0, 0}));
    EXPECT_EQ(arcs[1].values, (std::vector<double>{190, 90, 10, 0, std::numbers::pi / 2, 0}));
    EXPECT_EQ(arcs[2].values, (std::vector<double>{10, 10, 10, std::numbers::pi, 3 * std::numbers::pi / 2, 0}));
    EXPECT_EQ(ctx.ops("lineTo")[0].values, (std::vector<double>{0, 100}));  // the square corner
    // The border in the comment colour; no badge; the base content shows the own name.
    bool border = false;
    for (const auto& op : ctx.ops("stroke")) border = border || op.strokeColor == kivObject::getColor(ctComment).color;
    EXPECT_TRUE(border);
    EXPECT_TRUE(ctx.ops("addRoundedRect").empty());
    EXPECT_EQ(texts(ctx), std::vector<std::string>{"P"});
    EXPECT_EQ(p->contentRectFor(p->rect()), (Rect{6, 4.2, 188, 88}));
    EXPECT_FALSE(p->isDrillDownPress(platform::Point{175, 5}));
    EXPECT_FALSE(p->isTimingPress(platform::Point{100, 90}));
}

TEST_F(ProxyDrawing, WithAMasterShowsItInside) {
    auto x = object("Master");
    auto p = proxy();
    p->setNewMaster(x);
    RecordingContext ctx;
    p->draw(ctx);
    // The badge at the content's right, with its arrow.
    const auto badge = ctx.ops("addRoundedRect");
    ASSERT_FALSE(badge.empty());
    EXPECT_EQ(badge[0].values, (std::vector<double>{174, 7.2, 18, 18, 3}));
    bool arrow = false;
    for (const auto& op : ctx.ops("moveTo")) arrow = arrow || op.values == std::vector<double>{174.6, 16.2};
    EXPECT_TRUE(arrow);
    // The master's diagram name first, then the master's own drawing inside the frame.
    const auto shown = texts(ctx);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Run");
    EXPECT_NE(std::find(shown.begin() + 1, shown.end(), "Master"), shown.end());
    const auto first = ctx.ops("drawText")[0];
    EXPECT_EQ(first.values[0], 6);
    EXPECT_EQ(first.values[2], 188 - 24);
    // The rects: 24 points for the badge, no description, a badge press.
    EXPECT_EQ(p->contentRectFor(p->rect()), (Rect{6, 4.2, 164, 88}));
    EXPECT_EQ(p->descriptionRect(), Rect{});
    const Rect name = p->nameRect();
    EXPECT_EQ(name.width, 164 - 24);
    EXPECT_GE(name.height, 16);
    EXPECT_TRUE(p->isDrillDownPress(platform::Point{175, 5}));
    EXPECT_FALSE(p->isDrillDownPress(platform::Point{165, 5}));

    RecordingContext icon, expected;
    p->drawIcon(icon, Rect{0, 0, 30, 30});
    kivIconView::drawIcon(iconProxy, expected, Rect{0, 0, 30, 30});
    ASSERT_EQ(icon.ops().size(), expected.ops().size());
    for (size_t i = 0; i < icon.ops().size(); ++i) EXPECT_EQ(icon.ops()[i].values, expected.ops()[i].values);
}

}  // namespace
