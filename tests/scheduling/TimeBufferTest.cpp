/*
 * Checks a time buffer in three stages: how its remainder and use level are computed, how plan and
 * real runs set or resize its timing, and how the result is drawn. The tests share one
 * calculation: the hours from the planned start to the object date, divided by the expected time,
 * give the level, and the level picks the colour, marker position, percentage or dot. Timings come
 * either from setting a plan directly or from running the buffer, which needs an incoming link
 * first. The drawing tests paint into a recording context and compare the recorded operations, so
 * a layout change shows up here as changed numbers.
 */
#include "gantt/GanttRows.h"
#include "gantt/kivGanttCacheItem.h"
#include "objects/ColorIdentifiers.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/graphics/Text.h"
#include "scheduling/analysis/kivFeverChartData.h"
#include "tests/scheduling/AnalysisTestSupport.h"

namespace {

using analysistest::AnalysisTest;
using analysistest::kHour;
using analysistest::kPlan;
using analysistest::kReal;

class TimeBufferTest : public AnalysisTest {};

TEST_F(TimeBufferTest, AFreshBufferHoldsOneWorkingDayAndKeepsItsUnit) {
    auto b = buffer("B");
    EXPECT_EQ(b->timeUnitType(), kivObject::defaultTimeUnits());
    EXPECT_EQ(b->expectedTime(), 86400.0);
    // None is tried both before and after a unit is chosen. The first try reads as the default,
    // the second must leave the chosen hour in place, so None does not clear a stored unit.
    b->setTimeUnitType(TimeUnitNone);
    EXPECT_EQ(b->timeUnitType(), kivObject::defaultTimeUnits());
    b->setTimeUnitType(TimeUnitHour);
    EXPECT_EQ(b->timeUnitType(), TimeUnitHour);
    b->setTimeUnitType(TimeUnitNone);
    EXPECT_EQ(b->timeUnitType(), TimeUnitHour);
    // It adds nothing to a chain's length, takes no assignments and no timing touches.
    EXPECT_EQ(b->expectedTimeRPT(), 0);
    EXPECT_FALSE(b->isTimingPress(b->rect().origin()));
    EXPECT_EQ(b->contentRect(), platform::Rect{});
}

TEST_F(TimeBufferTest, RemainingBufferAndUseLevel) {
    struct Case {
        const char* what;
        double expectedHours;  // -1: undefined
        double planStart, planEnd, date;  // hours on Monday, 0: none
        double rest;                       // hours
        float level;
    };
    // With a plan and a date the rest is date minus planned start: 13 - 9 = 4 of 8 hours gives
    // 0.5, and 13 - 15 = -2 gives -0.25, so a negative rest is not clamped. Without a date the
    // planned end stands in: 11 - 9 = 2 hours, 0.25. An undefined or zero size has no rest, yet
    // its level is 1 and not the result of a division by zero.
    const Case cases[] = {
        {"undefined size", -1, 0, 0, 0, 0, 1.0f},
        {"zero size", 0, 0, 0, 0, 0, 1.0f},
        {"not planned", 8, 0, 0, 0, 8, 1.0f},
        {"planned: up to its date", 8, 9, 17, 13, 4, 0.5f},
        {"the work before it finished late", 8, 15, 17, 13, -2, -0.25f},
        {"no date: the plan's length", 8, 9, 11, 0, 2, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = buffer(c.what);
        // The undefined marker goes in as plain -1, not multiplied into seconds like the real
        // sizes.
        b->setExpectedTimeDirect(c.expectedHours < 0 ? -1 : c.expectedHours * kHour);
        if (c.planStart != 0) plan(b, monday(c.planStart), monday(c.planEnd));
        if (c.date != 0) b->setObjectDate(monday(c.date));
        EXPECT_DOUBLE_EQ(b->bufferRest(std::nullopt), c.rest * kHour);
        EXPECT_FLOAT_EQ(b->useLevel(std::nullopt), c.level);
    }
}

TEST_F(TimeBufferTest, UseLevelPicksTheColour) {
    // Both limits belong to the milder side: exactly 0.25 is already a warning and no alert, and
    // exactly 0.5 is already plain text colour.
    const struct {
        float level;
        int32_t color;
    } cases[] = {{-0.5f, ctBufferAlert}, {0.1f, ctBufferAlert}, {0.25f, ctBufferWarning},
                 {0.49f, ctBufferWarning}, {0.5f, ctBaseText}, {1.0f, ctBaseText}};
    for (const auto& c : cases) EXPECT_EQ(kivTimeBuffer::useLevelColorID(c.level), c.color) << c.level;
}

TEST_F(TimeBufferTest, ABufferWithoutInputsNeverRuns) {
    auto b = buffer("B");
    // Both modes are tried because neither may create a timing without an input. The run tests
    // below therefore link a task to the buffer first.
    b->runWithPort(0, now(), kReal, std::nullopt);
    b->runWithPort(0, now(), kPlan, std::nullopt);
    EXPECT_FALSE(b->timing(kReal));
    EXPECT_FALSE(b->timing(kPlan));
}

TEST_F(TimeBufferTest, RealRunCompletesAtOnceAndPlanRunLastsTheSize) {
    auto p = task("P", 1);
    auto b = buffer("B");
    link(p, b);
    b->setExpectedTimeDirect(3 * kHour);
    b->runWithPort(0, monday(10), kReal, std::nullopt);
    auto real = b->timingFor(std::nullopt, kReal);
    ASSERT_TRUE(real);
    EXPECT_EQ(real->progress(), 1.0f);
    EXPECT_EQ(real->end(), real->start());

    // A second buffer takes the plan run, so the real timing just made on the first cannot
    // influence it. Its plan lasts 10 + 3 = 13 o'clock, and the run also moves the object date to
    // that end.
    auto other = buffer("Other");
    link(p, other);
    other->setExpectedTimeDirect(3 * kHour);
    other->runWithPort(0, monday(10), kPlan, std::nullopt);
    auto planned = other->timingFor(std::nullopt, kPlan);
    ASSERT_TRUE(planned);
    EXPECT_EQ(planned->start(), monday(10));
    EXPECT_EQ(planned->end(), monday(13));
    EXPECT_EQ(other->objectDate(), monday(13));
}

TEST_F(TimeBufferTest, PlanTakesNoTimeWhenSyncedWithARealRun) {
    auto p = task("P", 1);
    auto b = buffer("B");
    link(p, b);
    b->setExpectedTimeDirect(3 * kHour);
    // The flag sits on the diagram and is set before either run. With the real run already there,
    // the plan ends at 10 where it started; unsynced, the three hours would take it to 13.
    diagram->setIsSyncPlan(true);
    b->runWithPort(0, monday(10), kReal, std::nullopt);
    b->runWithPort(0, monday(10), kPlan, std::nullopt);
    auto planned = b->timingFor(std::nullopt, kPlan);
    ASSERT_TRUE(planned && planned->end());
    EXPECT_EQ(*planned->end(), monday(10));
}

TEST_F(TimeBufferTest, EditingThePlannedEndResizesTheBuffer) {
    auto p = task("P", 1);
    auto b = buffer("B");
    link(p, b);
    plan(b, monday(9), monday(12));
    // setEndDate takes no mode argument, so the mode shared through kivObject has to be plan for
    // the edit to reach the planned end. The new size is 14 - 9 = 5 hours.
    kivObject::setTimingMode(kPlan);
    b->setEndDate(monday(14));
    EXPECT_DOUBLE_EQ(b->expectedTime(), 5 * kHour);
    EXPECT_EQ(b->objectDate(), monday(14));
}

TEST_F(TimeBufferTest, DeletingARealRunReEndsThePlanAtTheDate) {
    auto p = task("P", 1);
    auto b = buffer("B");
    link(p, b);
    // The plan's end (15) and the date (12) differ on purpose: only then does the last check show
    // that deleting the real run moved the end to the date. The kept pointer also shows that the
    // same plan timing is changed, not replaced.
    auto planned = plan(b, monday(9), monday(15));
    b->setObjectDate(monday(12));
    b->runWithPort(0, monday(10), kReal, std::nullopt);
    auto real = b->timingFor(std::nullopt, kReal);
    ASSERT_TRUE(real);
    b->deleteTiming(real);
    EXPECT_FALSE(b->timingFor(std::nullopt, kReal));
    EXPECT_EQ(planned->end(), monday(12));
}

TEST_F(TimeBufferTest, TimingChangesDropTheFeverSeries) {
    auto p = task("P", 1);
    auto b = buffer("B");
    link(p, b);
    b->setExpectedTimeDirect(2 * kHour);
    plan(p, monday(9), monday(10));
    plan(b, monday(10), monday(12));
    b->setObjectDate(monday(12));
    b->buildFeverChartData(std::nullopt);
    ASSERT_TRUE(b->cachedFeverChartData());
    b->setStartDate(monday(10), true, kPlan, std::nullopt);
    EXPECT_FALSE(b->cachedFeverChartData());
    // The series is built again because the first change dropped it; otherwise the check after
    // completion would pass on an already empty cache.
    b->buildFeverChartData(std::nullopt);
    b->processCompletedInMode(kPlan, std::nullopt);
    EXPECT_FALSE(b->cachedFeverChartData());
}

TEST_F(TimeBufferTest, ConsumptionMarkerFollowsTheUseLevelWithinTheBar) {
    // Bar in (0, 0, 106, 24): inner left 3, inner width 100.
    const struct {
        double restHours;
        // The marker stands at 3 + 100 times the level, held within the bar: 2 of 8 hours gives 3
        // + 25 = 28, while -4 hours would give -47 and stays at 3.
        double markerX;
    } cases[] = {{8, 103}, {4, 53}, {-4, 3}, {2, 28}};
    for (const auto& c : cases) {
        auto b = buffer("B");
        b->setExpectedTimeDirect(8 * kHour);
        plan(b, monday(9), monday(20));
        b->setObjectDate(monday(9) + c.restHours * kHour);
        platform::gfx::RecordingContext ctx;
        b->drawTiming(ctx, platform::Rect{0, 0, 106, 24});
        // The marker's outer triangle points down at (m, 23).
        bool found = false;
        for (const auto& op : ctx.ops("lineTo")) {
            if (op.values[1] == 23) {
                EXPECT_DOUBLE_EQ(op.values[0], c.markerX) << c.restHours;
                found = true;
                break;
            }
        }
        EXPECT_TRUE(found) << c.restHours;
        // The three zones: alert and warning quarters, the rest plain.
        const auto rects = ctx.ops("addRect");
        ASSERT_GE(rects.size(), 3u);
        // The plain half is recorded first, from 53 to the inner right edge at 103. The two
        // quarters are 25 wide, less a one-point gap, hence 24.
        EXPECT_EQ(rects[0].values, (std::vector<double>{53, 18, 50, 6}));
        EXPECT_EQ(rects[1].values, (std::vector<double>{3, 18, 24, 6}));
        EXPECT_EQ(rects[2].values, (std::vector<double>{28, 18, 24, 6}));
    }
}

// The date line under the remaining time: whole where the box is wide enough, else cut with
// an ellipsis within the content area, never cut mid-character at the box's edge.
TEST_F(TimeBufferTest, TheDateLineIsWholeOrEndsInAnEllipsis) {
    const std::string date = *kivObject::dateString(monday(11), false);
    for (const double width : {360.0, 150.0, 90.0}) {
        SCOPED_TRACE(width);
        auto b = buffer("B");
        b->setExpectedTimeDirect(8 * kHour);
        plan(b, monday(9), monday(20));
        b->setObjectDate(monday(11));
        const platform::Rect content{16, 4, width - 32, 120};
        platform::gfx::RecordingContext ctx;
        b->drawContent(ctx, content);
        bool sawLabel = false;
        for (const auto& op : ctx.ops("drawText")) {
            if (op.text != "Date" && op.text != date) continue;
            sawLabel = sawLabel || op.text == "Date";
            // In a recorded text, value 0 is x, 2 the box width, 4 the font size, 6 the line break
            // mode and 7 the width the text really took.
            const double x = op.values[0], w = op.values[2], mode = op.values[6], usedWidth = op.values[7];
            EXPECT_LE(x + w, content.x + content.width - 2 + 1e-9) << op.text;
            const double whole = platform::gfx::measureText(op.text, platform::gfx::Font::systemFont(op.values[4])).width;
            // Taking less width than the full measured text means it was cut, which is allowed
            // only with an ellipsis at the tail. The small tolerance absorbs rounding.
            if (usedWidth + 1e-6 < whole) {
                EXPECT_EQ(mode, static_cast<double>(platform::gfx::LineBreakMode::TruncateTail)) << op.text;
            }
            if (width == 360.0 && op.text == date) {
                EXPECT_GE(usedWidth + 1e-6, whole);
            }
        }
        // Guards the loop above, which would check nothing if no label had been drawn.
        EXPECT_TRUE(sawLabel);
    }
}

TEST_F(TimeBufferTest, GanttNameCellShowsTheListNumberAndTheUseLevel) {
    auto b = buffer("B");
    b->setExpectedTimeDirect(8 * kHour);
    plan(b, monday(9), monday(20));
    b->setObjectDate(monday(11));
    b->setListOrderDirect(3);
    kivGanttCacheItem item;
    item.setIndentLevel(2);
    platform::gfx::RecordingContext ctx;
    ganttDrawName(*b, ctx, 400, 30, item);
    const auto texts = ctx.ops("drawText");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "3");
    // Only the first four values, the text's box, are compared; what follows them is left open.
    EXPECT_EQ(std::vector<double>(texts[0].values.begin(), texts[0].values.begin() + 4),
              (std::vector<double>{78, 38, 22, 18}));
    // A quarter left: the warning colour.
    EXPECT_EQ(texts[1].text, "25%");
    EXPECT_EQ(std::vector<double>(texts[1].values.begin(), texts[1].values.begin() + 4),
              (std::vector<double>{109, 34, 282, 22}));
    EXPECT_EQ(texts[1].fillColor, kivObject::getColor(ctBufferWarning).color);
}

TEST_F(TimeBufferTest, MiniatureWarnsWithADotWhenLessThanHalfIsLeft) {
    const struct {
        double restHours;  // of 8
        std::optional<int32_t> dot;
    } cases[] = {{-2, ctBufferAlert}, {1, ctBufferAlert}, {3, ctBufferWarning}, {4, std::nullopt}, {8, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restHours);
        auto b = buffer("B");
        b->setRect(platform::Rect{100, 100, 200, 100});
        b->setExpectedTimeDirect(8 * kHour);
        plan(b, monday(9), monday(20));
        b->setObjectDate(monday(9) + c.restHours * kHour);
        platform::gfx::RecordingContext ctx;
        // At half scale the rectangle becomes (50, 50, 100, 50) with its centre at (100, 75). The
        // 15-point square starts at (92.5, 67.5), and the inset of 3 gives (95.5, 70.5) with a
        // side of 9.
        b->drawPreview(ctx, platform::Point{0, 0}, 0.5, platform::Point{0, 0});
        const auto dots = ctx.ops("addEllipse");
        // Half or more left draws no dot at all: 4 of 8 hours is exactly 0.5 and already counts as
        // enough, while 3 of 8 (0.375) still warns.
        if (!c.dot) {
            EXPECT_TRUE(dots.empty());
            continue;
        }
        ASSERT_EQ(dots.size(), 1u);
        EXPECT_EQ(dots[0].fillColor, kivObject::getColor(*c.dot).color);
        // Between the 10-point bars of the miniature (50, 50, 100, 50): a 15-point square
        // centred there, inset by 3.
        EXPECT_EQ(dots[0].values, (std::vector<double>{95.5, 70.5, 9, 9}));
    }
}

}  // namespace
