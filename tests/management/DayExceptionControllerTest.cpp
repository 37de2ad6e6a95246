// The day exception editor: its row model on working and non-working days, adding and
// removing intervals with the exception's invariant, one report per change, and a day made
// in the editor on a clock-change day giving the working time of that local day.
#include <gtest/gtest.h>

#include "management/kivCalendarTimeCell.h"
#include "management/kivDayExceptionController.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Label.h"
#include "scheduling/calendars/kivCalendar.h"
#include "tests/scheduling/SchedulingTestSupport.h"

using platform::ui::CellEditingStyle;

namespace {

struct CountingDayDelegate : kivExceptionControllerDelegate {
    int calls = 0;
    void updateExeption(kivCalendarException&) override { ++calls; }
};

class DayException : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::setCurrentTimeZoneIdentifier("Europe/Berlin"));
        platform::ui::Device::setIdiom(platform::ui::Idiom::Tablet);
        ex = schedtest::oneDay(schedtest::at(2026, 3, 29));
        delegate = std::make_shared<CountingDayDelegate>();
        editor = kivDayExceptionController::initWithException(ex, delegate);
        editor->view();
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        auto& table = editor->tableView();
        for (long r = 0; r < editor->numberOfRows(table, 1); ++r) {
            auto cell = editor->cellForRow(table, {1, r});
            if (auto time = std::dynamic_pointer_cast<kivCalendarTimeCell>(cell))
                out.push_back(time->fromLabel().text() + "-" + time->toLabel().text() + " " + time->perfLabel().text());
            else
                out.push_back(cell->textLabel().text());
        }
        return out;
    }
    std::shared_ptr<kivCalendarException> ex;
    std::shared_ptr<CountingDayDelegate> delegate;
    std::shared_ptr<kivDayExceptionController> editor;
};

}  // namespace

TEST_F(DayException, NonWorkingDayRowsAndFirstInterval) {
    EXPECT_TRUE(editor->isEditing());
    EXPECT_EQ(rows(), (std::vector<std::string>{"Non-working day", "Add working time"}));
    EXPECT_EQ(editor->editingStyleForRow(editor->tableView(), {1, 0}), CellEditingStyle::None);
    EXPECT_EQ(editor->editingStyleForRow(editor->tableView(), {1, 1}), CellEditingStyle::Insert);

    editor->didSelectRow(editor->tableView(), {1, 1});
    ASSERT_TRUE(ex->dayTimes());
    EXPECT_TRUE(ex->isWorking());
    EXPECT_EQ(rows(), (std::vector<std::string>{"9:00-10:00 100%", "Add working time"}));
    EXPECT_EQ(delegate->calls, 1);
    // The interval editor opens at once on the new interval.
    ASSERT_TRUE(editor->timeEditor());
    EXPECT_EQ(editor->timeEditor()->index(), 0);
}

TEST_F(DayException, AddingAfterLateIntervalsAndRemovingTheLast) {
    struct Case {
        int64_t lastEnd;
        std::vector<kivWorkingInterval> expected;
    } cases[] = {
        {17 * 3600 + 1800, {{9 * 3600, 17 * 3600 + 1800, 100}, {17 * 3600 + 1800, 18 * 3600 + 1800, 100}}},
        {23 * 3600 + 1200, {{9 * 3600, 23 * 3600 + 1200, 100}, {23 * 3600 + 1200, 86400, 100}}},
        {86400, {{9 * 3600, 86400, 100}}},  // the empty interval is dropped
    };
    for (const auto& c : cases) {
        auto day = schedtest::day({{9 * 3600, c.lastEnd, 100}});
        day->setIsWorking(true);
        ex->setDayTimes(day);
        ex->setIsWorking(true);
        editor->commitEditingStyle(editor->tableView(), CellEditingStyle::Insert, {1, 1});
        EXPECT_EQ(day->times(), c.expected) << c.lastEnd;
        EXPECT_EQ(editor->timeEditor()->index(), day->timesCount() - 1);
    }
    EXPECT_EQ(delegate->calls, 3);

    // Deleting the only interval makes the day non-working again.
    editor->commitEditingStyle(editor->tableView(), CellEditingStyle::Delete, {1, 0});
    EXPECT_EQ(ex->dayTimes(), nullptr);
    EXPECT_FALSE(ex->isWorking());
    EXPECT_EQ(rows(), (std::vector<std::string>{"Non-working day", "Add working time"}));
    EXPECT_EQ(delegate->calls, 4);
}

TEST_F(DayException, PerformanceIsTruncatedAndWheelTurnsReportOnce) {
    auto day = schedtest::day({{9 * 3600, 10 * 3600, 87.5f}});
    day->setIsWorking(true);
    ex->setDayTimes(day);
    ex->setIsWorking(true);
    EXPECT_EQ(rows(), (std::vector<std::string>{"9:00-10:00 87%", "Add working time"}));
    editor->didSelectRow(editor->tableView(), {1, 0});
    auto time = editor->timeEditor();
    ASSERT_TRUE(time);
    time->view();
    time->didSelectRow(*time->perfPicker(), 19, 0);
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"9:00-10:00 100%", "Add working time"}));
}

TEST_F(DayException, ClockChangeDayGivesItsLocalWorkingTime) {
    // A calendar closed on Sundays; the exception opens 29 March 2026 (23 hours in Berlin)
    // from 1:00 to 4:00 on the wall clock, two elapsed hours across the change.
    auto calendar = schedtest::weekly({{9 * 3600, 18 * 3600, 100}}, 0x7e);
    calendar->exceptions().push_back(ex);
    editor->didSelectRow(editor->tableView(), {1, 1});
    auto time = editor->timeEditor();
    time->view();
    time->timePicker()->selectRow(1, 0);
    time->didSelectRow(*time->timePicker(), 1, 0);
    time->timePicker()->selectRow(4, 3);
    time->didSelectRow(*time->timePicker(), 4, 3);
    ASSERT_EQ(ex->dayTimes()->times(), (std::vector<kivWorkingInterval>{{3600, 4 * 3600, 100}}));
    calendar->setIsNeedSave(true);
    const double sunday = schedtest::at(2026, 3, 29), monday = schedtest::at(2026, 3, 30);
    EXPECT_EQ(monday - sunday, 23 * 3600);
    EXPECT_EQ(calendar->workTimeIntervalFrom(sunday, monday), 2 * 3600);
    // Monday is not swallowed by a fixed 24-hour exception: its own 9 hours stay.
    EXPECT_EQ(calendar->workTimeIntervalFrom(monday, schedtest::at(2026, 3, 31)), 9 * 3600);
    // Changing the date reports once and leaves `to` alone.
    const auto to = ex->to();
    editor->dateChanged(schedtest::at(2026, 10, 25));
    EXPECT_EQ(ex->to(), to);
}
