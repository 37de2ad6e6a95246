// Fitting the Gantt time scale (unit, unit width, rounded start and end), dates to x, the date
// labels of one drawing, and the grid behind the bars.
#include "tests/gantt/GanttTestSupport.h"

#include "platform/graphics/RecordingContext.h"

using gantttest::GanttTest;
using gantttest::kReal;
using runtest::at;

namespace {

class GanttScale : public GanttTest {
protected:
    // A chart whose only timing runs from start to end.
    std::unique_ptr<kivGanttCache> spanning(double start, double end) {
        timing(object("Span"), kReal, start, end, 1);
        return chart();
    }
};

TEST_F(GanttScale, FittingTable) {
    struct Case {
        const char* name;
        double start, end;
        int32_t unit;
        double unitWidth;
        int64_t unitsInColumn;
        double scaleStart, scaleEnd;
    } cases[] = {
        // 10 days from midnight: 51 points a day; a day of margin before, the 11th day after.
        {"ten days", at(2026, 3, 2), at(2026, 3, 12), GanttScaleDay, 51, 1, at(2026, 3, 1), at(2026, 3, 13)},
        // 20 minutes are 0.33 hours: an hour scale, the count raised to 1.
        {"twenty minutes", at(2026, 3, 2, 9, 5), at(2026, 3, 2, 9, 25), GanttScaleHour, 514, 1, at(2026, 3, 2, 8),
         at(2026, 3, 2, 10)},
        // 50 years: 10 points a year, columns of 6 years.
        {"fifty years", at(2000, 1, 1), at(2050, 1, 1), GanttScaleYear, 10, 6, at(1994, 1, 1), at(2056, 1, 1)},
        // 15 March: 1 January is 51 points before it; 1 April only 12 after the end.
        {"quarters", at(2026, 3, 15), at(2028, 3, 15), GanttScaleQuarter, 63, 1, at(2026, 1, 1), at(2028, 7, 1)},
        {"months", at(2026, 1, 10), at(2026, 6, 20), GanttScaleMonth, 95, 1, at(2025, 12, 1), at(2026, 8, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        diagram = kivDiagramm::diagrammWithName(std::string(c.name), platform::Rect{0, 0, 500, 500});
        auto cache = spanning(c.start, c.end);
        EXPECT_EQ(cache->scaleUnits(), c.unit);
        EXPECT_EQ(cache->scaleUnitWidth(), c.unitWidth);
        EXPECT_EQ(cache->dateUnitsInUnit(), c.unitsInColumn);
        EXPECT_EQ(schedtest::local(cache->startOfScale()), schedtest::local(c.scaleStart));
        EXPECT_EQ(schedtest::local(cache->endOfScale()), schedtest::local(c.scaleEnd));
    }
}

TEST_F(GanttScale, NoTimingsSpanThePresentOnAMinuteScale) {
    auto cache = chart();
    EXPECT_EQ(cache->scaleUnits(), GanttScaleMinute);
    EXPECT_EQ(cache->scaleUnitWidth(), 514);
    EXPECT_EQ(cache->startOfScale(), monday(9) - 60);
    EXPECT_EQ(cache->endOfScale(), monday(9) + 60);
}

TEST_F(GanttScale, AWiderPageChangesTheUnit) {
    timing(object("Span"), kReal, at(2026, 3, 2), at(2026, 3, 30), 1);
    kivGanttCache cache;
    EXPECT_EQ((cache.setDiagramm(diagram), cache.scaleUnits()), GanttScaleWeek);
    cache.setScaleWidth(1600);  // threshold 30: 28 days fit a day scale
    cache.reloadObjects();
    EXPECT_EQ(cache.scaleUnits(), GanttScaleDay);
    EXPECT_EQ(cache.scaleUnitWidth(), 53);
}

TEST_F(GanttScale, DatesToXAndLabelsOncePerDrawing) {
    auto cache = spanning(at(2026, 3, 2), at(2026, 3, 12));
    EXPECT_EQ(cache->datePosition(cache->startOfScale()), 0);
    EXPECT_EQ(cache->datePosition(cache->endOfScale()), 602);
    EXPECT_FLOAT_EQ(cache->datePosition(at(2026, 3, 7)), static_cast<float>(602.0 * 6 / 12));
    auto first = cache->dateString(at(2026, 3, 7));
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, "3/7/26");
    EXPECT_FALSE(cache->dateString(at(2026, 3, 7)));
    EXPECT_FALSE(cache->dateString(std::nullopt));
    cache->clearSkipDates();
    EXPECT_TRUE(cache->dateString(at(2026, 3, 7)));
}

// The x of every fill of the weekend shading in the grid.
std::vector<double> weekendFills(const platform::gfx::RecordingContext& ctx) {
    std::vector<double> out;
    for (const auto& op : ctx.ops("addRect")) out.push_back(op.values[0]);
    return out;
}

TEST_F(GanttScale, GridShadesWeekendsOfTheCalendarsWeek) {
    // Day scale: Sunday 1, Saturday 7 and Sunday 8 March of the 1...13 March scale.
    auto days = spanning(at(2026, 3, 2), at(2026, 3, 12));
    platform::gfx::RecordingContext ctx;
    days->drawGraphScale(ctx, 0, 300);
    const double perDay = 602.0 / 12;
    auto fills = weekendFills(ctx);
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_NEAR(fills[0], 0.5, 1e-3);
    EXPECT_NEAR(fills[1], perDay * 6 + 0.5, 1e-3);
    EXPECT_NEAR(fills[2], perDay * 7 + 0.5, 1e-3);

    // Week scale in a calendar whose weeks start on Monday: the last two sevenths of a week.
    diagram = kivDiagramm::diagrammWithName(std::string("Weeks"), platform::Rect{0, 0, 500, 500});
    timing(object("Span"), kReal, at(2026, 3, 2), at(2026, 4, 20), 1);
    kivGanttCache weeks;
    weeks.gregorian().setFirstWeekday(2);
    weeks.setDiagramm(diagram);
    ASSERT_EQ(weeks.scaleUnits(), GanttScaleWeek);
    EXPECT_EQ(weeks.gregorian().component(platform::CalendarUnit::Weekday, weeks.startOfScale()), 2);
    ctx.clear();
    weeks.drawGraphScale(ctx, 0, 300);
    const auto rects = ctx.ops("addRect");
    ASSERT_FALSE(rects.empty());
    const double column = weeks.datePosition(weeks.startOfScale() + 7 * gantttest::kDay);
    EXPECT_NEAR(rects[0].values[0], column * 5 / 7, 1e-3);
    EXPECT_NEAR(rects[0].values[2], column * 2 / 7, 1e-3);
}

TEST_F(GanttScale, TodayLineOnlyAwayFromTheEdges) {
    auto cache = spanning(at(2026, 3, 2), at(2026, 3, 12));
    auto todayLines = [&] {
        platform::gfx::RecordingContext ctx;
        cache->drawGraphScale(ctx, 0, 300);
        int n = 0;
        for (const auto& op : ctx.ops("setLineDash"))
            if (op.values.size() == 3 && op.values[1] == 3) ++n;
        return n;
    };
    setNow(at(2026, 3, 5, 12));
    EXPECT_EQ(todayLines(), 1);
    setNow(cache->startOfScale() + 3600);  // within 10 points of the left edge
    EXPECT_EQ(todayLines(), 0);
    setNow(cache->endOfScale() - 3600);
    EXPECT_EQ(todayLines(), 0);
}

TEST_F(GanttScale, BandColumnsAndFrame) {
    auto cache = spanning(at(2026, 3, 2), at(2026, 3, 12));
    platform::gfx::RecordingContext ctx;
    cache->drawScale(ctx);
    // Twelve day columns, each closed by a line from y 12 to 42; the frame last.
    int columns = 0;
    const auto moves = ctx.ops("moveTo");
    for (const auto& op : moves)
        if (op.values[1] == 12 && op.values[0] > 0) ++columns;
    EXPECT_EQ(columns, 12);
    const auto texts = ctx.ops("drawText");
    ASSERT_GE(texts.size(), 13u);
    EXPECT_EQ(texts[0].text, "1");          // the first column: day and month/year
    EXPECT_EQ(texts[1].text, "3/2026");
    EXPECT_EQ(texts[2].text, "2");
    EXPECT_EQ(moves.back().values, (std::vector<double>{0, 12}));

    // A usable width of 0 or less: only the frame.
    cache->setScaleWidth(12);
    ctx.clear();
    cache->drawScale(ctx);
    EXPECT_EQ(ctx.ops("moveTo").size(), 1u);
    EXPECT_TRUE(ctx.ops("drawText").empty());
}

}  // namespace
