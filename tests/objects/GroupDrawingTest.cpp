// Group label drawing, miniature and their rules by structure.
#include <gtest/gtest.h>

#include <cmath>

#include "core/kivDiagramm.h"
#include "objects/kivGroup.h"
#include "platform/graphics/RecordingContext.h"

using platform::gfx::RecordingContext;

namespace {

std::shared_ptr<kivGroup> newDrawnGroup(const platform::Rect& r) {
    auto g = std::dynamic_pointer_cast<kivGroup>(kivObject::kivObjectByType(ObjectTypeGroup));
    g->initWithName(std::string("G"), r);
    return g;
}

TEST(GroupDrawing, LabelBox) {
    auto g = newDrawnGroup({100, 100, 300, 200});
    g->setLabelWidth(120);
    g->setLabelHeight(40);
    RecordingContext own;
    g->draw(own);
    // At its own rectangle only the label box is drawn: the area comes with the layer.
    EXPECT_EQ(own.ops("fillStroke").size(), 0u);
    ASSERT_GE(own.ops("addRect").size(), 2u);
    EXPECT_EQ(own.ops("addRect")[0].values, (std::vector<double>{110, 110, 120, 40}));
    EXPECT_EQ(own.ops("rotate").size(), 0u);

    // A dragged group brings its area along, drawn first.
    RecordingContext dragged;
    g->draw(dragged, {400, 300, 300, 200});
    ASSERT_FALSE(dragged.ops("fillStroke").empty());
    EXPECT_EQ(dragged.ops()[0].name, "beginPath");
    EXPECT_EQ(dragged.ops("addRect")[0].values, (std::vector<double>{410, 310, 120, 40}));

    // A horizontal lane's label reads upward along its strip.
    auto lane = newDrawnGroup({100, 100, 300, 200});
    lane->setAltCount(kivGroup::ModeHorizontalLane);
    RecordingContext turned;
    lane->draw(turned);
    ASSERT_EQ(turned.ops("rotate").size(), 1u);
    EXPECT_DOUBLE_EQ(turned.ops("rotate")[0].values[0], -M_PI / 2);
}

TEST(GroupDrawing, Miniature) {
    struct Case {
        double scale;
        bool dashed;
    };
    for (const Case c : {Case{0.1, false}, Case{0.5, true}}) {
        auto g = newDrawnGroup({100, 100, 300, 200});
        RecordingContext ctx;
        g->drawPreview(ctx, {10, 10}, c.scale, {0, 0});
        EXPECT_EQ(!ctx.ops("setLineDash").empty(), c.dashed) << c.scale;
        EXPECT_EQ(ctx.ops("addRect")[0].values,
                  (std::vector<double>{std::round(10 + 100 * c.scale), std::round(10 + 100 * c.scale),
                                       std::round(300 * c.scale), std::round(200 * c.scale)}));
    }
}

}  // namespace
