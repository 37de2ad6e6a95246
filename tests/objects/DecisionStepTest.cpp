// The decision step: option columns, strip height, link-start snapping, the option of a
// leaving link, taps on the strip and the drawing of the strip.
#include <gtest/gtest.h>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTiming.h"
#include "objects/kivDecisionStep.h"
#include "objects/kivProcess.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/graphics/Text.h"

using platform::Rect;
using platform::gfx::RecordingContext;

namespace {

std::shared_ptr<kivDecisionStep> step(double width, uint64_t options, double height = 100) {
    auto s = makeRecord<kivDecisionStep>("D", Rect{0, 0, width, height});
    s->setAltCount(options);
    return s;
}

TEST(DecisionStep, ColumnWidthsAndTheOptionUnderX) {
    struct Case {
        double width;
        uint64_t options;
        std::vector<double> widths;
    };
    const Case cases[] = {
        {100, 2, {45, 55}},
        {205, 3, {65, 70, 65}},
        {200, 4, {45, 50, 50, 55}},
        {130, 4, {35, 30, 30, 35}},
        {90, 1, {90}},
    };
    for (const auto& c : cases) {
        auto s = step(c.width, c.options);
        std::vector<double> widths;
        for (uint64_t i = 0; i < c.options; ++i) widths.push_back(s->altWidth(i));
        EXPECT_EQ(widths, c.widths) << c.width << "/" << c.options;
    }
    // x -> option on a step 100 wide with two options: columns end at 45 and 100.
    auto s = step(100, 2);
    struct Hit {
        double x;
        std::optional<uint64_t> option;
    };
    for (auto h : {Hit{0, 0}, Hit{45, 0}, Hit{45.5, 1}, Hit{100, 1}, Hit{100.5, std::nullopt}}) {
        EXPECT_EQ(s->optionAt(h.x), h.option) << h.x;
    }
    EXPECT_EQ(step(100, 0)->optionAt(10), std::nullopt);
}

TEST(DecisionStep, StripHeightIsCachedAndCapped) {
    auto s = step(100, 2, 100);
    EXPECT_EQ(s->altSectionHeight(), 25);  // "Yes": 3 / (45 / 7) rows = 0
    s->setStringA(std::string(40, 'x'));
    EXPECT_EQ(s->altSectionHeight(), 25);  // cached until a resize
    s->setRect(Rect{0, 0, 100, 300});
    EXPECT_EQ(s->altSectionHeight(), 115);  // 40 / 6.43 = 6 rows
    s->setRect(Rect{0, 0, 100, 200});
    EXPECT_EQ(s->altSectionHeight(), 100);  // half the height
    EXPECT_EQ(step(100, 0)->altSectionHeight(), 0);
}

TEST(DecisionStep, LinkStartsSnapToTheGridOfTwelve) {
    auto s = step(200, 2);
    EXPECT_EQ(s->outPortFor({57, 10}), (platform::Point{62, 100}));
    EXPECT_EQ(s->outPortFor({-50, 10}), (platform::Point{2, 100}));  // clamped to 0, then snapped
    EXPECT_EQ(s->outPortFor({500, 10}), (platform::Point{202, 100}));
    EXPECT_TRUE(s->scaleOutPorts());
}

TEST(DecisionStep, LeavingLinksTakeTheirColumn) {
    auto d = kivDiagramm::diagrammWithName("D", Rect{0, 0, 800, 600});
    auto s = step(200, 3);
    auto target = makeRecord<kivProcess>("T", Rect{0, 300, 100, 60});
    d->addObject(s);
    d->addObject(target);
    auto link = kivLink::create();
    link->setFrom(s);
    link->setTo(target);
    link->add(LinkPointStart, {150, 100});
    link->add(LinkPointEnd, {150, 300});
    d->addLink(link);
    s->checkLink(link);
    EXPECT_EQ(link->outPort(), 2u);  // columns 65, 70, 65: 150 lies in the third
    s->setAltCount(2);               // columns 95, 105
    EXPECT_EQ(link->outPort(), 1u);
    link->points()[0].point.x = 250;  // right of every column
    s->checkLink(link);
    EXPECT_EQ(link->outPort(), 0u);
}

TEST(DecisionStep, TapsChooseAnOptionOrToggleTheBox) {
    auto s = step(200, 2);
    EXPECT_FALSE(s->setProgressByPoint(platform::Point{10, 95}));  // no timing
    auto t = std::make_shared<kivTiming>();
    s->setRealTiming(t);
    EXPECT_FALSE(s->setProgressByPoint(platform::Point{10, 95}, s->rect()));  // never by the rect form
    EXPECT_TRUE(s->setProgressByPoint(platform::Point{150, 95}));
    EXPECT_EQ(t->outPort(), 1);
    EXPECT_EQ(t->progress(), 1);
    EXPECT_FALSE(s->setProgressByPoint(platform::Point{150, 20}));  // above the strip
    EXPECT_FALSE(s->setProgressByPoint(platform::Point{205, 95}));  // right of every column
    const Rect box = s->timingForcedRect();
    EXPECT_TRUE(s->setProgressByPoint(platform::Point{box.x + 1, box.y + 1}));
    EXPECT_EQ(t->progress(), 0);
}

TEST(DecisionStep, DrawsTheStripAndTheChosenCell) {
    auto s = step(200, 2);
    auto t = std::make_shared<kivTiming>();
    t->setProgress(1);
    t->setOutPort(1);
    s->setRealTiming(t);
    RecordingContext ctx;
    s->draw(ctx);
    // The outline's 45-degree cuts.
    auto lines = ctx.ops("lineTo");
    EXPECT_EQ(lines[0].values, (std::vector<double>{0, 30}));
    EXPECT_EQ(lines[1].values, (std::vector<double>{30, 0}));
    // Option texts in their cells, inset 5 and 4.
    std::vector<std::string> texts;
    for (const auto& op : ctx.ops("drawText")) texts.push_back(op.text);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Yes");
    EXPECT_EQ(texts[1], "No");
    const auto yes = ctx.ops("drawText")[0];
    EXPECT_EQ(yes.values[0], 5);
    EXPECT_EQ(yes.values[1], 100 - 25 + 4);
    // The chosen cell is filled in the state stroke colour.
    bool filled = false;
    for (const auto& op : ctx.ops("addRect"))
        filled = filled || op.values == std::vector<double>{95, 75, 105, 25};
    EXPECT_TRUE(filled);
    // Another rect (a thumbnail) draws no strip.
    RecordingContext other;
    s->draw(other, Rect{0, 0, 200, 100.5});
    for (const auto& op : other.ops("drawText")) EXPECT_NE(op.text, "Yes");
}

// "Order OK?" takes two lines at this width. At rest both fit; while the step runs, its timing
// strip leaves one line, and the name is cut there with an ellipsis, not shown as "Order".
TEST(DecisionStep, ARunningStepsCutNameEndsInAnEllipsis) {
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "running" : "at rest");
        auto s = makeRecord<kivDecisionStep>("Order OK?", Rect{0, 0, 120, 100});
        if (running) s->setRealTiming(std::make_shared<kivTiming>());
        RecordingContext ctx;
        s->draw(ctx);
        std::optional<platform::gfx::RecordedOp> name;
        for (const auto& op : ctx.ops("drawText"))
            if (op.text == "Order OK?") name = op;
        ASSERT_TRUE(name);
        const double width = name->values[2], room = name->values[3], drawn = name->values[8];
        const double whole = platform::gfx::measureText("Order OK?", s->nameFont(), {width, 0}).height;
        EXPECT_EQ(name->values[6], static_cast<double>(platform::gfx::LineBreakMode::TruncateTail));
        EXPECT_LE(drawn, room);
        EXPECT_EQ(drawn < whole, running) << drawn << " of " << whole;
    }
}

TEST(DecisionStep, TransformedStepGetsYesAndNo) {
    auto s = std::make_shared<kivDecisionStep>();
    s->kivObject::initWithName(std::string("P"), Rect{0, 0, 100, 60});
    s->setAltCount(4);
    s->completeTransform();
    EXPECT_EQ(s->altCount(), 2u);
    EXPECT_EQ(s->altText(0), "Yes");
    EXPECT_EQ(s->altText(1), "No");
    EXPECT_EQ(s->altText(7), "");
}

}  // namespace
