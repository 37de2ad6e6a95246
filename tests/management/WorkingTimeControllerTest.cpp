// The interval editor: each wheel turn is written into the day, clamped and normalised, and
// reported to the opener exactly once.
#include <gtest/gtest.h>

#include "management/kivCalendarTimesView.h"
#include "management/kivWorkingTimeController.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/common/StringsTable.h"

namespace {

// Leaves the day it is handed alone and keeps only the count and the last index. lastIndex starts
// at -1, which no case uses, so a match proves that a report came.
struct CountingTimeDelegate : kivWorkingTimeDelegate {
    int calls = 0;
    int64_t lastIndex = -1;
    void updateTimeIn(kivCalendarDay&, int64_t index) override {
        ++calls;
        lastIndex = index;
    }
};

std::shared_ptr<kivCalendarDay> dayWith(std::initializer_list<kivWorkingInterval> times) {
    auto day = std::make_shared<kivCalendarDay>();
    day->setIsWorking(true);
    for (const auto& t : times) day->insertTime(t);
    return day;
}

constexpr int64_t H = 3600, M = 60;

// One wheel turn on a fresh day. On the hour and minute wheels the row is the hour or minute
// itself, so row 30 of component 4 means half past.
struct WheelCase {
    const char* name;
    int64_t index;
    long component;  // 0 start hour, 1 start minute, 2 separator, 3 end hour, 4 end minute
    long row;
    std::vector<kivWorkingInterval> expected;
};

}  // namespace

// Row 8 on the end hour of 9:00-13:00 asks for 8:00, so the end stops at the start and leaves an
// empty 9:00-9:00. Row 10 on the second start would reach into the first interval and is lifted to
// 13:00. Row 15 on the first start passes both its own end and the next start, so 13:00 and 14:00
// both become 15:00 while 18:00 stays.
TEST(WorkingTimeController, WheelTurnsAreClampedAndNormalised) {
    // The day: 9:00-13:00 and 14:00-18:00.
    const std::vector<WheelCase> cases = {
        {"end before start becomes start", 0, 3, 8, {{9 * H, 9 * H, 100}, {14 * H, 18 * H, 100}}},
        {"start into previous is raised", 1, 0, 10, {{9 * H, 13 * H, 100}, {13 * H, 18 * H, 100}}},
        {"start after end moves end and pushes next", 0, 0, 15,
         {{15 * H, 15 * H, 100}, {15 * H, 18 * H, 100}}},
        {"first interval may start at midnight", 0, 0, 0, {{0, 13 * H, 100}, {14 * H, 18 * H, 100}}},
        {"separator changes nothing", 0, 2, 0, {{9 * H, 13 * H, 100}, {14 * H, 18 * H, 100}}},
        {"end minute", 1, 4, 30, {{9 * H, 13 * H, 100}, {14 * H, 18 * H + 30 * M, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto day = dayWith({{9 * H, 13 * H, 100}, {14 * H, 18 * H, 100}});
        auto delegate = std::make_shared<CountingTimeDelegate>();
        auto editor = kivWorkingTimeController::initWithDay(day, c.index, delegate);
        editor->view();
        // selectRow places the wheel and didSelectRow is called by hand to deliver the turn. The
        // two together may yield only one report, and the separator yields one too although no
        // time changes.
        editor->timePicker()->selectRow(c.row, c.component);
        editor->didSelectRow(*editor->timePicker(), c.row, c.component);
        EXPECT_EQ(day->times(), c.expected);
        EXPECT_EQ(delegate->calls, 1);
        EXPECT_EQ(delegate->lastIndex, c.index);
    }
}

// With 17:30 as the end, turning the hour to 24 would give 24:30, beyond the day. The minutes are
// dropped, so the end is 24 * 3600 = 86400 and not 88200, and the minute wheel itself goes back to
// row 0.
TEST(WorkingTimeController, TwentyFourForcesMinuteToZero) {
    auto day = dayWith({{9 * H, 17 * H + 30 * M, 100}});
    auto delegate = std::make_shared<CountingTimeDelegate>();
    auto editor = kivWorkingTimeController::initWithDay(day, 0, delegate);
    editor->view();
    EXPECT_EQ(editor->timePicker()->selectedRow(4), 30);
    editor->timePicker()->selectRow(24, 3);
    editor->didSelectRow(*editor->timePicker(), 24, 3);
    EXPECT_EQ(day->times()[0].to, 86400);
    EXPECT_EQ(editor->timePicker()->selectedRow(3), 24);
    EXPECT_EQ(editor->timePicker()->selectedRow(4), 0);
    EXPECT_EQ(delegate->calls, 1);
}

TEST(WorkingTimeController, PerformanceWheel) {
    // Row r stands for (r + 1) * 5 percent: row 16 is 85 and row 39 is 200. 87.5 falls between
    // rows 16 and 17.
    auto day = dayWith({{9 * H, 10 * H, 87.5f}});
    auto delegate = std::make_shared<CountingTimeDelegate>();
    auto editor = kivWorkingTimeController::initWithDay(day, 0, delegate);
    editor->view();
    // 87.5 % shows the multiple of 5 below it until the wheel is turned.
    EXPECT_EQ(editor->perfPicker()->selectedRow(0), 16);
    // Opening the editor must not write the rounded 85 back into the day.
    EXPECT_FLOAT_EQ(day->times()[0].performance, 87.5f);
    editor->didSelectRow(*editor->perfPicker(), 39, 0);
    EXPECT_FLOAT_EQ(day->times()[0].performance, 200.0f);
    EXPECT_EQ(*editor->titleForRow(*editor->perfPicker(), 39, 0), "200%");
    EXPECT_EQ(*editor->titleForRow(*editor->timePicker(), 7, 0), " 7");
    EXPECT_EQ(*editor->titleForRow(*editor->timePicker(), 7, 1), "07");
    EXPECT_EQ(editor->numberOfRows(*editor->timePicker(), 3), 25);
    EXPECT_EQ(delegate->calls, 1);
}

// The title and both captions are looked up in the strings table, as every screen's are.
TEST(WorkingTimeController, TitleAndCaptionsComeFromTheStringsTable) {
    // Each value differs from its key, so a caption that bypassed the table would show the key and
    // fail.
    plenvio_test::StringsTable table(
        "\"Working time interval\" = \"Hours of work\";\n"
        "\"Time interval\" = \"From and to\";\n"
        "\"Performance\" = \"Output\";\n");
    auto delegate = std::make_shared<CountingTimeDelegate>();
    auto editor = kivWorkingTimeController::initWithDay(dayWith({{9 * H, 17 * H, 100}}), 0, delegate);
    EXPECT_EQ(editor->title(), "Hours of work");
    auto root = editor->view();
    EXPECT_NE(platform::ui::driver::findByText("From and to", root.get()), nullptr);
    EXPECT_NE(platform::ui::driver::findByText("Output", root.get()), nullptr);
    EXPECT_EQ(platform::ui::driver::findByText("Performance", root.get()), nullptr);
}

TEST(CalendarTimesView, DrawsShadingBandAndTwentyFiveTicks) {
    kivCalendarTimesView view(platform::Rect{0, 0, 240, 45});
    view.setWorkingTime({12 * H, 24 * H, 100});
    platform::gfx::RecordingContext ctx;
    view.drawRect(ctx, view.bounds());
    // At 100 percent there are two gradients, the shading and the band; at performance 0 below,
    // only the shading's is left.
    EXPECT_EQ(ctx.ops("drawLinearGradient").size(), 2u);
    EXPECT_EQ(ctx.ops("moveTo").size(), 50u);

    // No performance: only the shading and the ticks.
    view.setWorkingTime({9 * H, 10 * H, 0});
    platform::gfx::RecordingContext quiet;
    view.drawRect(quiet, view.bounds());
    EXPECT_EQ(quiet.ops("drawLinearGradient").size(), 1u);
}
