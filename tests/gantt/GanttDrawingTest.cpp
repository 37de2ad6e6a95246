// The bars, arrows and labels of Gantt rows by structure on the recording context: lanes,
// which bar is drawn, the stopped and time-buffer forms, late starts and diamonds; arrow
// paths, filters and styles; the date labels and the assignment strip.
#include "gantt/GanttRows.h"
#include "tests/gantt/GanttTestSupport.h"

#include <cmath>

#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivWorkResource.h"
#include "objects/ColorIdentifiers.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/graphics/Text.h"

using gantttest::GanttTest;
using gantttest::kPlan;
using gantttest::kReal;
using platform::gfx::RecordedOp;
using platform::gfx::RecordingContext;
using runtest::at;

namespace {

constexpr double kTop = 60;

class GanttDrawing : public GanttTest {
protected:
    void SetUp() override {
        GanttTest::SetUp();
        // The scale spans 1...13 March: 602 ÷ 12 points a day.
        timing(object("Frame"), kReal, at(2026, 3, 2), at(2026, 3, 12), 1);
    }
    double x(double t) const { return cache->datePosition(t); }
    void draw(const std::shared_ptr<kivObject>& o, OptString context = std::nullopt) {
        if (!cache) cache = chart();
        ganttDrawTiming(*o, ctx, *cache, kTop, context);
    }
    // The points of the path operations, in order.
    std::vector<platform::Point> points(const std::string& name) const {
        std::vector<platform::Point> out;
        for (const auto& op : ctx.ops(name)) out.push_back({op.values[0], op.values[1]});
        return out;
    }
    std::vector<RecordedOp> arcs() const { return ctx.ops("addArc"); }

    std::unique_ptr<kivGanttCache> cache;
    RecordingContext ctx;
};

TEST_F(GanttDrawing, LanesFollowTheRowModes) {
    auto o = object("O");
    timing(o, kPlan, at(2026, 3, 3), at(2026, 3, 5));
    cache = chart();
    draw(o);
    // Plan only: one capsule in the middle lane, its arcs around the two ends.
    auto a = arcs();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].values[1], kTop + 11 + 4);
    EXPECT_EQ(a[0].values[0], x(at(2026, 3, 3)));
    EXPECT_EQ(a[1].values[0], x(at(2026, 3, 5)));
    EXPECT_EQ(a[0].strokeColor, kivObject::getColor(ctGanttPlanned).color);

    // A real run within 1.5 seconds of the plan: one bar, in the real colour, middle lane.
    timing(o, kReal, at(2026, 3, 3) + 1, at(2026, 3, 5) - 1);
    ctx.clear();
    draw(o);
    a = arcs();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].values[1], kTop + 15);
    EXPECT_EQ(a[0].strokeColor, kivObject::getColor(ctGanttBase).color);

    // Differing runs: plan above, real below.
    o->timingFor(std::nullopt, kReal)->setEndDirect(at(2026, 3, 6));
    ctx.clear();
    draw(o);
    a = arcs();
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].values[1], kTop + 5 + 4);
    EXPECT_EQ(a[2].values[1], kTop + 17 + 4);
}

TEST_F(GanttDrawing, ABarWithoutEndIsAPoint) {
    auto o = object("O");
    timing(o, kReal, at(2026, 3, 4));
    draw(o);
    auto a = arcs();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].values[0], a[1].values[0]);
    // Start marker and end dot on the same point.
    const auto dots = ctx.ops("addEllipse");
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0].values, dots[1].values);
}

TEST_F(GanttDrawing, StoppedRunsByLength) {
    const double day = 602.0 / 12;
    struct Case {
        double days;
        size_t discs, slashes;
    } cases[] = {{0.2, 0, 0}, {0.4, 2, 0}, {0.6, 2, 1}};  // 10, 20 and 30 points
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days * day);
        auto o = object("Stopped");
        timing(o, kReal, at(2026, 3, 4), at(2026, 3, 4) + c.days * 86400)->setIsStopped(true);
        ctx.clear();
        cache.reset();
        draw(o);
        // The cross is two strokes; the slash one more; the disc and the start dot ellipses.
        EXPECT_EQ(ctx.ops("stroke").size(), 2 + c.slashes);
        EXPECT_EQ(ctx.ops("addEllipse").size(), c.discs);
        EXPECT_TRUE(arcs().empty());
    }
    auto open = object("Open");
    timing(open, kReal, at(2026, 3, 4))->setIsStopped(true);
    ctx.clear();
    draw(open);
    const auto squares = ctx.ops("addRect");
    ASSERT_EQ(squares.size(), 1u);
    EXPECT_EQ(squares[0].values[2], 6);
}

TEST_F(GanttDrawing, TimeBufferZigzag) {
    auto narrow = object("Narrow", runtest::kTimeBufferType);
    timing(narrow, kPlan, at(2026, 3, 4), at(2026, 3, 4) + 0.25 * 86400);  // 12.5 points
    draw(narrow);
    EXPECT_EQ(points("lineTo").size(), 2u);  // straight between the discs
    EXPECT_EQ(ctx.ops("addEllipse").size(), 2u + 2u);  // discs, start marker, end dot

    auto wide = object("Wide", runtest::kTimeBufferType);
    timing(wide, kPlan, at(2026, 3, 4), at(2026, 3, 5));  // 50.2 points: 9 peaks
    ctx.clear();
    draw(wide);
    const auto lines = points("lineTo");
    ASSERT_EQ(lines.size(), 2u + 2 * 9);
    EXPECT_NEAR(lines[1].y, kTop + 11 + 2, 1e-9);
    EXPECT_NEAR(lines[3].y, kTop + 11 + 6, 1e-9);
}

TEST_F(GanttDrawing, LateStartTickAndDiamond) {
    auto o = object("Late");
    o->setLateStartTimeDirect(86400);
    timing(o, kReal, at(2026, 3, 5), at(2026, 3, 6));
    draw(o);
    const auto dashes = ctx.ops("setLineDash");
    bool dashed = false;
    for (const auto& d : dashes) dashed = dashed || (d.values.size() == 3 && d.values[1] == 4 && d.values[2] == 3);
    EXPECT_TRUE(dashed);
    const auto ticks = ctx.ops("addRect");
    ASSERT_FALSE(ticks.empty());
    EXPECT_NEAR(ticks[0].values[0], x(at(2026, 3, 4)) - 2, 1e-4);

    // Within 5 points: no mark.
    auto near = object("Near");
    near->setLateStartTimeDirect(3600);
    timing(near, kReal, at(2026, 3, 5), at(2026, 3, 6));
    ctx.clear();
    draw(near);
    EXPECT_TRUE(ctx.ops("addRect").empty());

    // A document's date as a diamond, only inside the graph.
    auto doc = object("Doc", ObjectTypeDocument);
    doc->setObjectDate(at(2026, 3, 8));
    ctx.clear();
    draw(doc);
    auto moves = points("moveTo");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].x, x(at(2026, 3, 8)));
    doc->setObjectDate(at(2026, 2, 1));
    ctx.clear();
    draw(doc);
    EXPECT_TRUE(points("moveTo").empty());
}

TEST_F(GanttDrawing, SummaryBarOfADrillDown) {
    auto o = object("Summary");
    drillDown(o);
    timing(o, kReal, at(2026, 3, 3), at(2026, 3, 7), 0.5f);
    draw(o);
    EXPECT_TRUE(arcs().empty());
    const auto rects = ctx.ops("addRect");
    ASSERT_EQ(rects.size(), 3u);  // bar, the part not done, the start label's background
    const double x0 = x(at(2026, 3, 3)), x1 = x(at(2026, 3, 7));
    EXPECT_EQ(rects[0].values, (std::vector<double>{x0 - 4, kTop + 10, x1 - x0 + 8, 6}));
    EXPECT_NEAR(rects[1].values[0], x0 + (x1 - x0) * 0.5, 1e-4);
    EXPECT_EQ(rects[0].fillColor, kivObject::getColor(ctBase).color);
}

TEST_F(GanttDrawing, TimingsWithoutStartAreNeverDrawnOrDated) {
    auto o = object("Unset");
    auto t = std::make_shared<kivTiming>();
    t->setMode(kPlan);
    t->setProgress(1);
    o->addTiming(t);
    cache = chart();
    EXPECT_EQ(cache->startOfTiming(), at(2026, 3, 2));  // only the frame's timing counts
    EXPECT_FALSE(ganttEndDate(*o, kPlan, std::nullopt));
    draw(o);
    EXPECT_TRUE(ctx.ops("drawText").empty());
    EXPECT_TRUE(arcs().empty());
}

// ---- labels ----

TEST_F(GanttDrawing, DateLabels) {
    auto first = object("First"), second = object("Second");
    link(first, second);
    timing(first, kReal, at(2026, 3, 3), at(2026, 3, 5), 1);
    auto t = timing(second, kReal, at(2026, 3, 5), at(2026, 3, 7), 1);
    cache = chart();
    cache->clearSkipDates();
    draw(second);
    // Done: end date after the bar; start date before it, as the predecessor ends right there.
    auto texts = ctx.ops("drawText");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "3/7/26");
    EXPECT_EQ(texts[1].text, "3/5/26");
    EXPECT_EQ(texts[0].values[0], x(at(2026, 3, 7)) + 9);

    // A gap to the predecessor drops the start label, which still counts as labelled.
    t->setStartDirect(at(2026, 3, 6));
    cache->clearSkipDates();
    ctx.clear();
    draw(second);
    texts = ctx.ops("drawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "3/7/26");
    EXPECT_EQ(cache->skipDates().size(), 2u);

    // Running bars get no end label.
    t->setProgress(0.5f);
    cache->clearSkipDates();
    ctx.clear();
    draw(second);
    EXPECT_TRUE(ctx.ops("drawText").empty());
}

// Labels with the time in them (a day scale of over 90 points a day) are wider than the room
// a bar near either edge of the graph leaves: each stays inside the graph, 4 points from its
// edges, next to its bar, and one that does not fit whole ends in an ellipsis.
TEST_F(GanttTest, DateLabelsStayInsideTheGraphOrEndInAnEllipsis) {
    timing(object("Frame"), kReal, at(2026, 3, 2), at(2026, 3, 6), 1);
    auto cache = chart();
    ASSERT_GT(cache->scaleUnitWidth(), 90);
    const double graph = cache->scaleWidth() - 12;
    // The time at x on the scale (positions are linear in time).
    const double t0 = at(2026, 3, 2), t1 = at(2026, 3, 5);
    const double p0 = cache->datePosition(t0), p1 = cache->datePosition(t1);
    auto timeAt = [&](double x) { return t0 + (x - p0) * (t1 - t0) / (p1 - p0); };
    struct Case {
        const char* name;
        double x0, x1;
        int cut;  // labels cut
    };
    const Case cases[] = {{"starts near the left edge", 70, 300, 1},
                          {"ends near the right edge", 150, graph - 62, 1},
                          {"room for both", 200, 400, 0}};
    RecordingContext ctx;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto o = object(c.name);
        timing(o, kReal, timeAt(c.x0), timeAt(c.x1), 1);
        ctx.clear();
        cache->clearSkipDates();
        ganttDrawTiming(*o, ctx, *cache, 0, std::nullopt);
        const auto texts = ctx.ops("drawText");
        ASSERT_EQ(texts.size(), 2u);
        int cut = 0;
        for (const auto& op : texts) {
            const double x = op.values[0], w = op.values[2], usedWidth = op.values[7];
            const bool start = x < c.x0;
            EXPECT_GE(x, 4 - 1e-9) << op.text;
            EXPECT_LE(x + w, (start ? c.x0 - 9 : graph - 4) + 1e-6) << op.text;
            const double full = platform::gfx::measureText(op.text, platform::gfx::Font::systemFont(10)).width;
            if (usedWidth + 1e-6 < full) {
                EXPECT_EQ(op.values[6], static_cast<double>(platform::gfx::LineBreakMode::TruncateTail)) << op.text;
                ++cut;
            }
        }
        EXPECT_EQ(cut, c.cut);
    }
}

TEST_F(GanttDrawing, AssignmentStripWithoutBars) {
    auto o = object("Worked");
    auto r = kivWorkResource::create();
    r->setName(std::string("Ann"));
    auto a = kivAssignment::create();
    a->setResource(r);
    a->setUnits(50);
    a->setSubtype(2);
    o->addAssignment(a);
    draw(o);
    const auto rects = ctx.ops("addRect");
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects[0].values[0], 8);
    EXPECT_EQ(rects[0].values[1], kTop + 3);
    EXPECT_EQ(rects[0].values[3], 24);
    std::vector<std::string> texts;
    for (const auto& op : ctx.ops("drawText")) texts.push_back(op.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Ann", "50% [G]"}));
}

// ---- arrows ----

class GanttArrows : public GanttDrawing {
protected:
    void drawLink(const std::shared_ptr<kivLink>& l, OptString context = std::nullopt, int64_t page = 0) {
        if (!cache) cache = chart();
        ganttDrawTiming(*l, ctx, *cache, page, context);
    }
};

TEST_F(GanttArrows, ElbowOrStraightDown) {
    auto a = object("A"), b = object("B");
    auto l = link(a, b);
    timing(a, kReal, at(2026, 3, 3), at(2026, 3, 4), 1);
    auto tb = timing(b, kReal, at(2026, 3, 6), at(2026, 3, 7), 1);
    drawLink(l);
    const double top = cache->topOfObject(a, 0), below = cache->topOfObject(b, 0);
    const double xFrom = x(at(2026, 3, 4)), xTo = x(at(2026, 3, 6));
    auto lines = points("lineTo");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(points("moveTo")[0], (platform::Point{xFrom, top + 15}));
    EXPECT_EQ(lines[0], (platform::Point{xFrom, below + 15}));
    EXPECT_EQ(lines[1], (platform::Point{xTo - 10, below + 15}));

    // The target starts 12 points or less after the source's end: straight down.
    tb->setStartDirect(at(2026, 3, 4) + 0.2 * 86400);
    ctx.clear();
    drawLink(l);
    lines = points("lineTo");
    EXPECT_EQ(lines[0], (platform::Point{xFrom, below + 15 - 10}));
    EXPECT_EQ(ctx.ops("stroke").size(), 1u);
    EXPECT_EQ(ctx.ops("fill").size(), 1u);
}

TEST_F(GanttArrows, EndsOnOtherPagesAndMissingRows) {
    auto a = object("A"), b = object("B"), c = object("C");
    auto l = link(a, c);
    timing(a, kReal, at(2026, 3, 3), at(2026, 3, 4), 1);
    timing(c, kReal, at(2026, 3, 6), at(2026, 3, 7), 1);
    cache = chart();  // rows Frame, A, B, C
    cache->setPageSize({600, 114});  // two rows a page: A on page 0, C on page 1
    const double xFrom = x(at(2026, 3, 4));
    drawLink(l, std::nullopt, 0);
    auto lines = points("lineTo");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (platform::Point{xFrom, cache->ganttDiagHeight() - 30 - 24}));
    EXPECT_TRUE(ctx.ops("fill").empty());  // no head at the page edge
    ctx.clear();
    drawLink(l, std::nullopt, 1);
    EXPECT_EQ(points("moveTo")[0], (platform::Point{xFrom, 0}));
    // Both ends beyond the same edge: nothing.
    ctx.clear();
    drawLink(l, std::nullopt, 2);
    EXPECT_TRUE(ctx.ops().empty());
    // A target without a row in the context: nothing.
    ctx.clear();
    drawLink(l, std::string("zz"), 0);
    EXPECT_TRUE(ctx.ops().empty());
    (void)b;
}

TEST_F(GanttArrows, DecisionsShowOnlyTheChosenBranch) {
    auto d = object("D", ObjectTypeDecisionPoint), yes = object("Yes"), no = object("No");
    auto toYes = link(d, yes, 0, 2), toNo = link(d, no, 0, 1);
    timing(d, kReal, at(2026, 3, 3), at(2026, 3, 4), 1)->setOutPort(2);
    timing(yes, kReal, at(2026, 3, 6), at(2026, 3, 7), 1);
    timing(no, kReal, at(2026, 3, 6), at(2026, 3, 7), 1);
    drawLink(toNo);
    EXPECT_TRUE(ctx.ops().empty());
    drawLink(toYes);
    EXPECT_FALSE(ctx.ops("stroke").empty());
}

TEST_F(GanttArrows, StylesAndForcedLinks) {
    auto a = object("A"), b = object("B");
    auto l = link(a, b, 1);
    timing(a, kReal, at(2026, 3, 3), at(2026, 3, 4), 1, std::string("a"));
    // Started through port 0, not this link's port 1: a thin dashed arrow.
    auto tb = timing(b, kReal, at(2026, 3, 6), at(2026, 3, 7), 1, std::string("a"));
    drawLink(l, std::string("a"));
    auto widths = ctx.ops("setLineWidth");
    ASSERT_FALSE(widths.empty());
    EXPECT_EQ(widths[0].values[0], 1);
    tb->setPort(1);
    ctx.clear();
    drawLink(l, std::string("a"));
    EXPECT_EQ(ctx.ops("setLineWidth")[0].values[0], 2);

    // A forced link reaches the target's run in the context extended by its port letter,
    // stops 15 points short and puts a chevron before its head.
    l->setForsedLink(true);
    timing(b, kReal, at(2026, 3, 8), at(2026, 3, 9), 1, std::string("a2"))->setPort(1);
    cache.reset();
    ctx.clear();
    drawLink(l, std::string("a"));
    const auto lines = points("lineTo");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1].x, x(at(2026, 3, 8)) - 15);
    EXPECT_EQ(lines[1].y, cache->topOfObject(b, 0, std::string("a2")) + 15);
    EXPECT_EQ(ctx.ops("stroke").size(), 2u);  // the line and the chevron
}

}  // namespace

namespace {

// The drawing from the current timings, which nothing in the chart calls but the card's
// previews may: stopped runs as a cross at the start, no decision answer, no chevrons.
TEST_F(GanttArrows, CurrentTimingsForms) {
    auto stopped = object("Stopped");
    timing(stopped, kReal, at(2026, 3, 4))->setIsStopped(true);
    cache = chart();
    ganttDrawTiming(*stopped, ctx, *cache, kTop);
    const auto moves = points("moveTo");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], (platform::Point{x(at(2026, 3, 4)) - 3, kTop + 11 + 1}));
    for (const auto& r : ctx.ops("addRect")) EXPECT_NE(r.values[2], 6);  // not the context form's square

    auto d = object("D", ObjectTypeDecisionPoint), next = object("Next");
    d->setStringB(std::string("Go"));
    auto l = link(d, next, 0, 0);  // not the chosen branch: filtered only with a context
    l->setForsedLink(true);
    timing(d, kReal, at(2026, 3, 3), at(2026, 3, 4), 1)->setOutPort(1);
    timing(next, kReal, at(2026, 3, 6), at(2026, 3, 7), 1);
    cache = chart();
    ctx.clear();
    ganttDrawTiming(*d, ctx, *cache, kTop);
    for (const auto& op : ctx.ops("drawText")) EXPECT_NE(op.text, "Go");
    ctx.clear();
    ganttDrawTiming(*l, ctx, *cache, 0);
    EXPECT_EQ(ctx.ops("stroke").size(), 1u);  // the line, no chevron
    const auto lines = points("lineTo");
    ASSERT_EQ(lines.size(), 4u);  // the elbow and the head
    EXPECT_EQ(lines[1].x, x(at(2026, 3, 6)) - 10);
    ctx.clear();
    drawLink(l);
    EXPECT_TRUE(ctx.ops().empty());
}

}  // namespace
