// The period exception editor: opening state, the pickers' limits following each other, a
// report per date change and none for folds or mode changes.
#include <gtest/gtest.h>

#include "management/kivPeriodExceptionController.h"
#include "platform/ui/controls/DatePicker.h"
#include "scheduling/calendars/kivCalendarException.h"
#include "tests/scheduling/SchedulingTestSupport.h"

namespace {
// Counts the reports and ignores the exception passed in, since the tests read the dates from
// their own pointer.
struct CountingPeriodDelegate : kivExceptionControllerDelegate {
    int calls = 0;
    void updateExeption(kivCalendarException&) override { ++calls; }
};

// Asks the editor for the cell and looks through its direct subviews. Row 0 holds the start and
// row 1 the end; null comes back if the row has no picker.
std::shared_ptr<platform::ui::DatePicker> pickerIn(kivPeriodExceptionController& editor, long row) {
    auto cell = editor.cellForRow(editor.tableView(), {0, row});
    for (auto& v : cell->contentView().subviews())
        if (auto p = std::dynamic_pointer_cast<platform::ui::DatePicker>(v)) return p;
    return nullptr;
}
}  // namespace

TEST(PeriodExceptionController, LimitsFollowTheOtherEnd) {
    const double today = schedtest::at(2026, 12, 14), tomorrow = schedtest::at(2026, 12, 15);
    auto ex = schedtest::period(today, tomorrow);
    auto delegate = std::make_shared<CountingPeriodDelegate>();
    // Both ends open unfolded with mode code 2, and an unfolded row is 240 points high.
    auto editor = kivPeriodExceptionController::initWithException(ex, delegate);
    editor->view();
    EXPECT_EQ(editor->startDateEditMode(), 2);
    EXPECT_EQ(editor->endDateMode(), 2);
    EXPECT_EQ(*editor->heightForRow(editor->tableView(), {0, 0}), 240.0);
    auto start = pickerIn(*editor, 0);
    auto end = pickerIn(*editor, 1);
    ASSERT_TRUE(start && end);
    // Each picker is bounded by the other date, so the start cannot be set past the end nor the
    // end before the start.
    EXPECT_EQ(start->maximumDate(), tomorrow);
    EXPECT_EQ(end->minimumDate(), today);

    const double later = today + 6 * 3600;
    editor->startDateChanged(later);
    EXPECT_EQ(ex->from(), later);
    // The picker is fetched again after the change, so the limit is read from the cell the editor
    // supplies now. Moving the start six hours on moves the end's minimum by the same 21600
    // seconds.
    EXPECT_EQ(pickerIn(*editor, 1)->minimumDate(), later);
    editor->endDateChanged(tomorrow + 3600);
    EXPECT_EQ(ex->to(), tomorrow + 3600);
    EXPECT_EQ(pickerIn(*editor, 0)->maximumDate(), tomorrow + 3600);
    // One report for the start and one for the end; building cells adds none.
    EXPECT_EQ(delegate->calls, 2);

    // Folding keeps the mode code; neither folds nor mode changes report.
    editor->dateModeAction(kivPeriodExceptionController::kTimeOnly, false);
    // The first selection folds the end row from 240 to 45 points. After the second one the picker
    // is still in the time mode chosen before the fold.
    editor->didSelectRow(editor->tableView(), {0, 1});
    EXPECT_EQ(editor->endDateMode(), 1);
    EXPECT_EQ(*editor->heightForRow(editor->tableView(), {0, 1}), 45.0);
    editor->didSelectRow(editor->tableView(), {0, 1});
    EXPECT_EQ(editor->endDateEditMode(), 0);
    EXPECT_EQ(pickerIn(*editor, 1)->datePickerMode(), platform::ui::DatePickerMode::Time);
    EXPECT_FALSE(ex->isWorking());
    EXPECT_EQ(delegate->calls, 2);
}
