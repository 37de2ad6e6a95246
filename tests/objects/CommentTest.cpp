// The comment: its styles and their drawing, the legacy thin-lines flag, link ticks of the
// transparent style, visibility from linked objects, and the switched-off timing.
#include <gtest/gtest.h>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/ColorIdentifiers.h"
#include "objects/kivComment.h"
#include "objects/kivProcess.h"
#include "platform/graphics/RecordingContext.h"

using platform::Rect;
using platform::gfx::RecordingContext;

namespace {

// The comment sits at the origin and measures 200 by 100; the coordinates expected in the tests
// below come from this size.
std::shared_ptr<kivComment> comment(uint64_t style) {
    auto c = makeRecord<kivComment>("", Rect{0, 0, 200, 100});
    c->setCommentStyle(style);
    return c;
}

TEST(Comment, StylesDecideFillAndBorder) {
    struct Case {
        uint64_t style;
        size_t fills;
        std::vector<double> borderWidths;
    };
    const Case cases[] = {
        {CommentStyleGeneral, 1, {4}},  {CommentStyleThinBorder, 1, {2}}, {CommentStyleNoBorder, 1, {}},
        {CommentStyleBorderOnly, 0, {2}}, {CommentStyleTransparent, 0, {2}} /* ticks */, {9, 1, {4}},
    };
    // Style 9 is not a known style and must behave like the general one: one fill and a border of
    // 4. Its name falls back in the same way.
    for (const auto& c : cases) {
        RecordingContext ctx;
        comment(c.style)->draw(ctx);
        EXPECT_EQ(ctx.ops("fill").size(), c.fills) << c.style;
        // Only widths 4 and 2 are collected, so line widths set for other parts of the drawing do
        // not disturb the comparison.
        std::vector<double> widths;
        for (const auto& op : ctx.ops("setLineWidth"))
            if (op.values[0] == 4 || op.values[0] == 2) widths.push_back(op.values[0]);
        EXPECT_EQ(widths, c.borderWidths) << c.style;
    }
    EXPECT_EQ(kivComment::commentStyleString(3), "Border only comment");
    EXPECT_EQ(kivComment::commentStyleString(9), "General comment");
}

TEST(Comment, OctagonAndContentRect) {
    RecordingContext ctx;
    auto c = comment(CommentStyleGeneral);
    c->draw(ctx);
    EXPECT_EQ(ctx.ops("moveTo")[0].values, (std::vector<double>{14, 0}));
    EXPECT_EQ(ctx.ops("lineTo")[0].values, (std::vector<double>{190, 0}));
    EXPECT_EQ(ctx.ops("fill")[0].fillColor, kivObject::getColor(ctCommentFill).color);
    // The content keeps 8 free on either side, 200 - 16 = 184. Vertically the margins differ: 5.6
    // above and 100 - 5.6 - 84 = 10.4 below.
    const Rect r = c->contentRect();
    EXPECT_EQ(r.x, 8);
    EXPECT_NEAR(r.y, 5.6, 1e-6);
    EXPECT_EQ(r.width, 184);
    EXPECT_EQ(r.height, 84);
}

TEST(Comment, LegacyThinLinesBecomeStyleOneOnRead) {
    auto c = makeRecord<kivComment>("", Rect{0, 0, 100, 50});
    c->setIsThinLines(true);
    c->setIsNeedSave(false);
    // Reading the style does the conversion, so this check must come before the next ones. The
    // read clears the old flag and raises altCount to 1, but does not mark the comment as needing
    // a save.
    EXPECT_EQ(c->commentStyle(), CommentStyleThinBorder);
    EXPECT_FALSE(c->isThinLines());
    EXPECT_EQ(c->altCount(), 1u);
    EXPECT_FALSE(c->isNeedSave());
    // Setting another type has no effect; a comment keeps its own.
    c->setKivType(ObjectTypeCommonProcess);
    EXPECT_EQ(c->kivType(), ObjectTypeComment);
}

class CommentInDiagram : public ::testing::Test {
protected:
    void SetUp() override {
        d = kivDiagramm::diagrammWithName("D", Rect{0, 0, 800, 600});
        c = comment(CommentStyleTransparent);
        d->addObject(c);
    }
    // Adds a process and a link between it and the comment, in either direction. The point given
    // is the end at the comment; the other end is the middle of the process's top edge, (450,
    // 400).
    std::shared_ptr<kivObject> linked(bool hidden, bool fromComment, platform::Point at) {
        auto p = makeRecord<kivProcess>("P", Rect{400, 400, 100, 60});
        p->setIsHiddenOrLocked(hidden);
        d->addObject(p);
        auto l = kivLink::create();
        // Pointers to a comment and to a process do not convert to each other, so one branch is
        // turned into a kivObject pointer to give the expression a common type.
        l->setFrom(fromComment ? std::shared_ptr<kivObject>(c) : p);
        l->setTo(fromComment ? p : std::shared_ptr<kivObject>(c));
        if (fromComment) {
            l->add(LinkPointStart, at);
            l->add(LinkPointEnd, {450, 400});
        } else {
            l->add(LinkPointStart, {450, 400});
            l->add(LinkPointEnd, at);
        }
        d->addLink(l);
        return p;
    }
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivComment> c;
};

TEST_F(CommentInDiagram, TransparentStyleTicksWhereLinksTouch) {
    linked(false, true, {200, 40});   // right edge: vertical tick
    linked(false, false, {80, 100});  // bottom edge: horizontal tick
    RecordingContext ctx;
    c->draw(ctx);
    auto moves = ctx.ops("moveTo");
    auto lines = ctx.ops("lineTo");
    ASSERT_GE(moves.size(), 2u);
    // A tick reaches 10 to each side of the link's end along the edge it touches: from y 30 to 50
    // around (200, 40), and from x 70 to 90 around (80, 100).
    EXPECT_EQ(moves[0].values, (std::vector<double>{200, 30}));
    EXPECT_EQ(lines[0].values, (std::vector<double>{200, 50}));
    EXPECT_EQ(moves[1].values, (std::vector<double>{70, 100}));
    EXPECT_EQ(lines[1].values, (std::vector<double>{90, 100}));

    // With an own colour only that colour is filled: no ticks, no border.
    c->setColorAlpha(0.4);
    RecordingContext own;
    c->draw(own);
    EXPECT_EQ(own.ops("fill").size(), 1u);
    EXPECT_TRUE(own.ops("stroke").empty());
}

TEST_F(CommentInDiagram, HiddenOnlyWhenEveryLinkedObjectIsHidden) {
    EXPECT_FALSE(c->isHidden());  // linked to nothing
    // The first link leaves the comment and the second one arrives at it, so both directions
    // count. One visible object is enough to show the comment again.
    linked(true, true, {200, 40});
    EXPECT_TRUE(c->isHidden());
    linked(false, false, {0, 50});
    EXPECT_FALSE(c->isHidden());
}

TEST(Comment, TimingIsSwitchedOff) {
    auto c = comment(CommentStyleGeneral);
    EXPECT_TRUE(c->isSkipClass());
    EXPECT_EQ(c->timingState(), TimingStateNone);
    EXPECT_EQ(c->timingRect(), Rect{});
    EXPECT_FALSE(c->canChangeStartDate());
    // The point lies inside the comment, so the refusal is not due to a press outside it.
    EXPECT_FALSE(c->isTimingPress({10, 10}));
}

}  // namespace
