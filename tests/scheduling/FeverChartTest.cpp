/*
 * Checks how much of a time buffer is used up over time, first as a series of points and then as a
 * drawn chart. One path builds a chain of planned objects in front of a buffer and compares the
 * series computed from their plans. The other puts a hand-made series on a buffer, adds the buffer
 * to a chart, a view or a comment, and looks at the operations a RecordingContext collected. The
 * series is kept on the buffer, so a test that edits a plan or a date clears it before reading
 * again.
 */
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/RecordingContext.h"
#include "scheduling/analysis/kivFeverChart.h"
#include "scheduling/analysis/kivFeverChartData.h"
#include "scheduling/screens/kivFeverChartView.h"
#include "tests/scheduling/AnalysisTestSupport.h"

namespace {

using analysistest::AnalysisTest;
using analysistest::kHour;
using analysistest::kPlan;
using platform::gfx::Color;
using platform::gfx::RecordingContext;

class FeverChartTest : public AnalysisTest {
protected:
    // The hour counts from Monday's midnight. The value is the used share of the buffer, where 1
    // would be the whole of it, and diff is the step from the point before.
    struct Point {
        double hour, value, diff;
    };
    static void expectSeries(const std::shared_ptr<kivTimeBuffer>& b, const std::vector<Point>& expected) {
        auto data = b->feverChartData();
        ASSERT_TRUE(data);
        // The count is asserted, not just expected, because the loop indexes the items by the
        // expected length.
        ASSERT_EQ(data->count(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("point " + std::to_string(i));
            const auto& item = (*data->items())[i];
            // The date is optional, so it must be known to exist before the next line dereferences
            // it.
            ASSERT_TRUE(item->date());
            EXPECT_DOUBLE_EQ(*item->date(), monday(expected[i].hour));
            EXPECT_NEAR(item->value(), expected[i].value, 1e-12);
            EXPECT_NEAR(item->valueDiff(), expected[i].diff, 1e-12);
        }
    }

    // A buffer of `hours` whose plan starts at `start` and ends at its date `start + hours`,
    // fed by the chain objects (names, estimate hours, plan start and end hours).
    struct Step {
        // The estimate and the plan are independent: hours 2 with start 9 and end 12 is an object
        // that ran one hour over.
        const char* name;
        double hours, start, end;
    };
    std::shared_ptr<kivTimeBuffer> fedBuffer(const std::string& name, double hours, double start,
                                             const std::vector<Step>& steps, bool critical) {
        // ObjectPtr is declared further down in the class; this works because a member function's
        // body sees the complete class.
        ObjectPtr previous;
        for (const auto& s : steps) {
            auto o = task(s.name, s.hours);
            plan(o, monday(s.start), monday(s.end));
            if (previous) link(previous, o);
            if (critical) o->setIsTOCCriticalPath(true);
            previous = o;
        }
        auto b = buffer(name);
        // The size is what lateness is divided by: one hour over on a 4-hour buffer moves the
        // series by 0.25.
        b->setExpectedTimeDirect(hours * kHour);
        plan(b, monday(start), monday(start + hours));
        // With the date at the plan's end, date minus size equals the plan's start, so the
        // buffer's own point shows nothing used until a test moves one of them.
        b->setObjectDate(monday(start + hours));
        // Without steps there is no predecessor, and the buffer stays unlinked.
        if (previous) link(previous, b);
        if (critical) b->setIsTOCCriticalPath(true);
        return b;
    }
    using ObjectPtr = std::shared_ptr<kivObject>;

    // A series of the values, an hour apart from 9:00.
    std::shared_ptr<kivFeverChartData> series(const std::vector<double>& values) const {
        auto data = std::make_shared<kivFeverChartData>();
        for (size_t i = 0; i < values.size(); ++i) {
            auto item = std::make_shared<kivFeverChartDataItem>();
            // Only date and value are set; the value difference is left as the new item has it.
            item->setDate(monday(9 + static_cast<double>(i)));
            item->setValue(values[i]);
            data->addItem(item);
        }
        return data;
    }
};

TEST_F(FeverChartTest, SeriesClimbsWithLateWorkAndEndsWithTheBuffersOwnUse) {
    for (bool critical : {true, false}) {
        SCOPED_TRACE(critical ? "project buffer" : "feeding buffer");
        // Both passes create objects with the same names, so the second one needs a diagram
        // without those of the first.
        TearDown();
        SetUp();
        // A takes 3 h for 2 (a quarter of the 4-hour buffer), B 1 h for 2 (gives a quarter
        // back); the buffer starts at 13:00, so nothing of it is used.
        auto b = fedBuffer("X", 4, 13, {{"A", 2, 9, 12}, {"B", 2, 12, 13}}, critical);
        // The series opens at A's start with 0. A ends at 12:00 with (3 - 2) / 4 = 0.25, B ends at
        // 13:00 with (1 - 2) / 4 = -0.25 on top of that, and the last point stands at the buffer's
        // planned end, 17:00.
        expectSeries(b, {{9, 0, 0}, {12, 0.25, 0.25}, {13, 0, -0.25}, {17, 0, 0}});
    }
}

TEST_F(FeverChartTest, TheBuffersOwnPointShowsHowMuchOfItIsUsed) {
    // The buffer's plan starts an hour after its planned start date: a quarter is used.
    auto b = fedBuffer("X", 4, 14, {{"A", 2, 9, 12}}, true);
    // The date 17:00 minus 4 hours gives a planned start of 13:00, while the plan starts at 14:00:
    // 1 / 4 = 0.25.
    b->setObjectDate(monday(17));
    b->clearFeverData();
    // The last diff is 0 because A's late end had already brought the series to 0.25, and the
    // buffer's own use is the same share.
    expectSeries(b, {{9, 0, 0}, {12, 0.25, 0.25}, {18, 0.25, 0}});
}

TEST_F(FeverChartTest, SeriesStopsAtTheFirstObjectWithoutAnEndedPlan) {
    auto b = fedBuffer("X", 4, 13, {{"A", 2, 9, 12}, {"B", 2, 12, 13}}, true);
    // The indexes rely on fedBuffer creating the steps in their order, before the buffer.
    auto a = diagram->kivObjects()[0];
    auto bee = diagram->kivObjects()[1];
    // B keeps its start but has no end. The series then stops after A, and the buffer's own point
    // at 17:00 goes too, though its plan is complete.
    bee->planTiming()->setEndDirect(std::nullopt);
    b->clearFeverData();
    expectSeries(b, {{9, 0, 0}, {12, 0.25, 0.25}});
    // Nothing at all without the buffer's own ended plan or without a size.
    b->planTiming()->setEndDirect(std::nullopt);
    b->clearFeverData();
    EXPECT_FALSE(b->feverChartData());
    EXPECT_FALSE(b->isHaveFeverDataToDraw());
    (void)a;
}

TEST_F(FeverChartTest, ValidationFindsTheRangeOfSeriesWithTwoPointsOrMore) {
    struct Case {
        const char* what;
        std::vector<double> values;  // of a series at 9:00, 10:00, ...
        float min, max;
        bool drawable;
    };
    // The range is -0.2 to 1.0 unless the values leave it; then it ends 0.1 beyond the extreme, so
    // 1.3 gives 1.4 and -0.3 gives -0.4. A single point leaves the range as it was and cannot be
    // drawn as a line.
    const Case cases[] = {
        {"within 0..1", {0, 0.4, 0.9}, -0.2f, 1.0f, true},
        {"above and below", {0, 1.3, -0.3}, -0.4f, 1.4f, true},
        {"one point only", {0.5}, -0.2f, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = buffer(c.what);
        // A hand-made series stands in for one built from timings: the cache is what the
        // chart reads.
        auto data = series(c.values);
        // A new chart for each case keeps the range of one case from widening the next.
        kivFeverChart chart;
        chart.addBuffer(b, 0);
        // The buffer has no plan, so the chart reads the series it is given.
        b->setFeverChartData(data);
        EXPECT_EQ(chart.isHaveDataToDraw(), c.drawable);
        EXPECT_FLOAT_EQ(chart.minValue(), c.min);
        EXPECT_FLOAT_EQ(chart.maxValue(), c.max);
        if (!c.drawable) {
            RecordingContext ctx;
            // Without drawable data nothing at all is recorded, not even a grid or a title.
            chart.draw(ctx, platform::Rect{0, 0, 300, 200});
            EXPECT_TRUE(ctx.ops().empty());
        }
    }
}

TEST_F(FeverChartTest, GridUnitsFollowThePointsPerDay) {
    const double day = 86400;
    // At a width of 280, 3 days leave about 93 points per day. 40 days leave 7 per day but 49 per
    // week, a year about 23 per month, and five years 56 per year. Over 400 years even a year gets
    // less than one point, so no unit is left.
    const struct {
        double seconds;
        int32_t unit;
    } cases[] = {{3 * day, TimeUnitDay}, {40 * day, TimeUnitWeek}, {365 * day, TimeUnitMonth},
                 {5 * 365 * day, TimeUnitYear}, {400 * 365 * day, TimeUnitNone}};
    for (const auto& c : cases) EXPECT_EQ(kivFeverChart::timeGridUnit(280, c.seconds), c.unit) << c.seconds;
    // The smaller the argument, the coarser the step: quarters at 100, halves at 50, and only
    // whole units at 30.
    EXPECT_EQ(kivFeverChart::valueGridStep(100), 0.25);
    EXPECT_EQ(kivFeverChart::valueGridStep(50), 0.5);
    EXPECT_EQ(kivFeverChart::valueGridStep(30), 1.0);
}

TEST_F(FeverChartTest, CriticalLinesAreRedAndOthersTakeTheListColours) {
    kivFeverChart chart;
    const bool critical[] = {false, true, false, true, false};
    for (int i = 0; i < 5; ++i) {
        auto b = buffer("B" + std::to_string(i));
        b->setIsTOCCriticalPath(critical[i]);
        // Three points for each of the five buffers make the 15 markers counted at the end.
        b->setFeverChartData(series({0, 0.1 * (i + 1), 0.2 * (i + 1)}));
        chart.addBuffer(b, 0);
    }
    RecordingContext ctx;
    chart.draw(ctx, platform::Rect{0, 0, 400, 300});
    std::vector<Color> lines;
    for (const auto& op : ctx.ops()) {
        // Full opacity is how the test tells a series line from the other strokes; a grid drawn
        // with alpha 1 would upset the count.
        if (op.name == "stroke" && op.strokeColor.a == 1) lines.push_back(op.strokeColor);
    }
    const std::vector<Color> expected = {{0.4, 0.4, 1.0, 1}, {1, 0, 0, 1}, {0.2, 0.6, 0.2, 1}, {1, 0, 0, 1},
                                         {0.6, 0.6, 0.1, 1}};
    EXPECT_EQ(lines, expected);
    // Off the canvas every point gets a round marker.
    EXPECT_EQ(ctx.ops("addEllipse").size(), 15u);
}

TEST_F(FeverChartTest, OnTheCanvasOnlyBuffersLinkedThroughAPortHaveMarkers) {
    // The port decides the marker's shape: 2 gives squares, 3 gives circles, and 0 gives no
    // circles. The count equals the series' three points.
    const struct {
        int64_t port;
        const char* op;
        size_t count;
    } cases[] = {{0, "addEllipse", 0}, {2, "addRect", 3}, {3, "addEllipse", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        auto b = buffer("B");
        b->setFeverChartData(series({0, 0.2, 0.4}));
        kivFeverChart chart;
        chart.setOnCanva(true);
        chart.addBuffer(b, c.port);
        RecordingContext ctx;
        chart.draw(ctx, platform::Rect{0, 0, 300, 200});
        ASSERT_FALSE(ctx.ops().empty());
        // Markers come after the line's stroke.
        size_t after = 0;
        // Counting starts at the opaque stroke, so shapes recorded before the line are not
        // mistaken for markers.
        bool seenLine = false;
        for (const auto& op : ctx.ops()) {
            if (op.name == "stroke" && op.strokeColor.a == 1) seenLine = true;
            if (seenLine && op.name == c.op) ++after;
        }
        EXPECT_EQ(after, c.count);
    }
}

TEST_F(FeverChartTest, TheViewDrawsItsChartWithATitleIntoItsBounds) {
    kivFeverChartView view(platform::Rect{0, 0, 300, 200});
    EXPECT_TRUE(view.feverChart()->onCanva());
    EXPECT_EQ(view.backgroundColor(), Color::white(1));
    // The second pass adds to the same view, so the title changes from the one for a single chart
    // to the plural one.
    for (int i = 0; i < 2; ++i) {
        auto b = buffer("B" + std::to_string(i));
        b->setFeverChartData(series({0, 0.5}));
        view.feverChart()->addBuffer(b, 0);
        // A new context for each pass makes the first text the title of this drawing and not of
        // the one before.
        RecordingContext ctx;
        view.drawRect(ctx, view.bounds());
        auto texts = ctx.ops("drawText");
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front().text, platform::localized(i == 0 ? FeverChartTitleKey : FeverChartsTitleKey));
        // The title stands 5 above the chart area's top (10 inside the bounds).
        EXPECT_EQ(texts.front().values[1], 5);
    }
}

TEST_F(FeverChartTest, ACommentDrawsTheChartOfTheBuffersLinkedIntoIt) {
    auto b = buffer("B");
    b->setFeverChartData(series({0, 0.3, 0.6}));
    auto note = object("Note", runtest::kCommentType);
    link(b, note, 2);
    // Only the height differs between the cases: at 90 the comment is drawn without the chart,
    // which the missing title shows.
    const struct {
        double height;
        bool drawn;
    } cases[] = {{300, true}, {90, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        note->setRect(platform::Rect{100, 300, 400, c.height});
        RecordingContext ctx;
        note->draw(ctx);
        bool title = false;
        // The comment may draw other texts too, so it is enough that one of them is the title.
        for (const auto& op : ctx.ops("drawText")) title = title || op.text == platform::localized(FeverChartTitleKey);
        EXPECT_EQ(title, c.drawn);
    }
}

}  // namespace
