// The calendar editor: its section and row model in and out of editing, the week order,
// adding, copying and deleting intervals, the exceptions section and read-only mode.
#include <gtest/gtest.h>

#include "management/kivCalendarController.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/time/Locale.h"
#include "platform/ui/app/Device.h"
#include "scheduling/calendars/kivCalendar.h"
#include "tests/scheduling/SchedulingTestSupport.h"

using platform::ui::CellEditingStyle;

namespace {

// Fixture with a fresh, named calendar and an editable editor over it. The tests mostly call the
// editor's table methods directly instead of tapping. Section 0 holds the name and the totals,
// sections 1 to 7 the days in week order, and section 9 the exceptions.
class CalendarEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the editor is made, as the sections follow the locale's first weekday.
        platform::setCurrentLocaleIdentifier("de_DE");  // weeks start on Monday
        platform::ui::Device::setIdiom(platform::ui::Idiom::Tablet);
        calendar = kivCalendar::create();  // Monday to Friday 9-13 and 14-18
        calendar->setName(std::string("Office"));
        // Fills the totals that section 0 shows: 4 + 4 hours make 8:00 a day, and five such days
        // 40:00 a week.
        calendar->calculateSummaryTimes();
        editor = kivCalendarController::initWithCalendar(calendar);
        editor->view();
    }
    // One test moves to Berlin time. Resetting here rather than in that test restores the zone
    // even when one of its assertions ends it early.
    void TearDown() override { platform::setCurrentTimeZoneIdentifier("UTC"); }
    // Gives each row of a section as "text | detail", or the text alone when the cell has no
    // detail label or an empty one.
    std::vector<std::string> section(long s) {
        std::vector<std::string> out;
        auto& table = editor->tableView();
        for (long r = 0; r < editor->numberOfRows(table, s); ++r) {
            auto cell = editor->cellForRow(table, {s, r});
            std::string text = cell->textLabel().text();
            if (cell->detailTextLabel() && !cell->detailTextLabel()->text().empty())
                text += " | " + cell->detailTextLabel()->text();
            out.push_back(text);
        }
        return out;
    }
    std::shared_ptr<kivCalendar> calendar;
    std::shared_ptr<kivCalendarController> editor;
};

}  // namespace

TEST_F(CalendarEditor, SectionsOutOfAndInEditing) {
    // Weekdays count from 1 for Sunday, so 2 is Monday, while weekDays() counts from 0 for Sunday.
    // Section 7 therefore wraps round to index 0.
    EXPECT_EQ(editor->firstWeekday(), 2);
    EXPECT_EQ(editor->weekDayIndForSection(1), 1);  // Monday
    EXPECT_EQ(editor->weekDayIndForSection(7), 0);  // Sunday
    EXPECT_EQ(section(0), (std::vector<std::string>{"Office", "Working hours per day | 8:00",
                                                    "Working hours per week | 40:00"}));
    EXPECT_EQ(editor->numberOfRows(editor->tableView(), 1), 2);
    EXPECT_EQ(section(7), std::vector<std::string>{"Non-working day"});
    EXPECT_EQ(section(9), std::vector<std::string>{"Add common annual exceptions"});

    editor->setEditing(true, false);
    // In editing, the "Non-working day" row of Sunday gives way to the two actions, so row 0 now
    // means copying and row 1 adding.
    EXPECT_EQ(section(7), (std::vector<std::string>{"Copy schedule from previous day", "Add working time"}));
    EXPECT_EQ(section(9), (std::vector<std::string>{"Add common annual exceptions", "Add annual day exception",
                                                    "Add non-working period", "Add day exception"}));
    EXPECT_EQ(editor->editingStyleForRow(editor->tableView(), {1, 0}), CellEditingStyle::Delete);
    // Monday has two intervals at rows 0 and 1, which makes row 2 the one that adds.
    EXPECT_EQ(editor->editingStyleForRow(editor->tableView(), {1, 2}), CellEditingStyle::Insert);
    EXPECT_EQ(editor->editingStyleForRow(editor->tableView(), {7, 0}), CellEditingStyle::Insert);
    EXPECT_EQ(editor->editingStyleForRow(editor->tableView(), {0, 0}), CellEditingStyle::None);
}

TEST_F(CalendarEditor, CopyAddAndDeleteIntervals) {
    editor->setEditing(true, false);
    // Sunday copies Saturday (non-working), Saturday copies Friday.
    editor->didSelectRow(editor->tableView(), {6, 0});
    EXPECT_EQ(calendar->weekDays()[6]->timesCount(), 2);
    // Friday's 8 hours on top of 40: the copy brings the weekly total up to date by itself.
    EXPECT_EQ(calendar->workTimeOfWeek(), 48 * 3600);

    // Adding after 14-18 gives 18-19 and opens it.
    editor->didSelectRow(editor->tableView(), {1, 2});
    // The new interval starts where the last one ends and lasts one hour.
    EXPECT_EQ(calendar->weekDays()[1]->times().back(), (kivWorkingInterval{18 * 3600, 19 * 3600, 100}));
    ASSERT_TRUE(editor->lastOpened());

    // A non-working Sunday's first interval follows Saturday's first one.
    editor->commitEditingStyle(editor->tableView(), CellEditingStyle::Insert, {7, 1});
    // Row 1 is the adding row of an empty day, reached here through the insert control instead of
    // a tap. Saturday has 9-13 only because of the copy above, so the order of these steps
    // matters.
    EXPECT_EQ(calendar->weekDays()[0]->times().front(), (kivWorkingInterval{9 * 3600, 13 * 3600, 100}));

    // Deleting every interval of Monday makes it non-working.
    for (int i = 0; i < 3; ++i) editor->commitEditingStyle(editor->tableView(), CellEditingStyle::Delete, {1, 0});
    // Three deletions, for the two original intervals and the one added above. Row 0 is used each
    // time because the remaining rows move up.
    EXPECT_FALSE(calendar->weekDays()[1]->isWorking());
    // The first day of the week never offers a copy.
    EXPECT_EQ(section(1), (std::vector<std::string>{"Non-working day", "Add working time"}));
}

TEST_F(CalendarEditor, ExceptionsAddAndDelete) {
    // Three in the afternoon, to show that the new day exception is cut back to midnight.
    platform::Clock::set(schedtest::at(2026, 12, 14, 15));
    editor->setEditing(true, false);
    editor->didSelectRow(editor->tableView(), {9, 1});  // annual
    // The annual exception just added has taken row 0 from the common-exceptions row, so the three
    // adding rows are still 1 to 3. Less the one exception, row 3 gives k = 2.
    editor->didSelectRow(editor->tableView(), {9, 3});  // k = 2: day exception
    ASSERT_EQ(calendar->exceptions().size(), 2u);
    // A new annual exception starts out as 1 January, whatever the clock says.
    EXPECT_EQ(calendar->exceptions()[0]->day(), 1);
    EXPECT_EQ(calendar->exceptions()[0]->month(), 1);
    EXPECT_EQ(*calendar->exceptions()[1]->from(), schedtest::at(2026, 12, 14));
    EXPECT_EQ(*calendar->exceptions()[1]->to(), schedtest::at(2026, 12, 15));
    EXPECT_EQ(section(9)[0], "Annual date | 1 Januar");
    editor->commitEditingStyle(editor->tableView(), CellEditingStyle::Delete, {9, 0});
    // Row 0 again, since the second exception has moved up. With the list empty, the
    // common-exceptions row comes back.
    editor->commitEditingStyle(editor->tableView(), CellEditingStyle::Delete, {9, 0});
    EXPECT_TRUE(calendar->exceptions().empty());
    EXPECT_EQ(section(9)[0], "Add common annual exceptions");
}

// On a day the clocks change, a new day exception still ends at the next local midnight.
TEST_F(CalendarEditor, ANewDayExceptionCoversAShortDayWhole) {
    // The zone changes before any date is computed, so that both the clock and the expected
    // midnights are in Berlin time. The editor already exists by then and has to use the zone in
    // force when the exception is added.
    ASSERT_TRUE(platform::setCurrentTimeZoneIdentifier("Europe/Berlin"));
    platform::Clock::set(schedtest::at(2026, 3, 29, 15));  // 23 hours
    editor->setEditing(true, false);
    editor->didSelectRow(editor->tableView(), {9, 3});
    ASSERT_EQ(calendar->exceptions().size(), 1u);
    EXPECT_EQ(*calendar->exceptions()[0]->from(), schedtest::at(2026, 3, 29));
    EXPECT_EQ(*calendar->exceptions()[0]->to(), schedtest::at(2026, 3, 30));
    // Berlin skips from 2:00 to 3:00 that night. Adding a fixed 24 hours to the start would end
    // the exception at 1:00 on the 30th.
    EXPECT_EQ(*calendar->exceptions()[0]->to() - *calendar->exceptions()[0]->from(), 23 * 3600);
}

TEST_F(CalendarEditor, ReadOnlyIgnoresTapsAndEditing) {
    // A second editor over the same calendar, so any edit that slipped through would show in the
    // fixture's calendar.
    auto readOnly = kivCalendarController::initWithCalendar(calendar, false);
    readOnly->view();
    EXPECT_TRUE(readOnly->navigationItem().rightBarButtonItems().empty());
    readOnly->setEditing(true, false);
    EXPECT_FALSE(readOnly->isEditing());
    // In an editable editor this very tap adds the common exceptions, as the next test shows.
    readOnly->didSelectRow(readOnly->tableView(), {9, 0});
    EXPECT_TRUE(calendar->exceptions().empty());
    EXPECT_FALSE(readOnly->canEditRow(readOnly->tableView(), {1, 0}));
}

TEST_F(CalendarEditor, CommonHolidaysNameAndNewCalendar) {
    editor->didSelectRow(editor->tableView(), {9, 0});
    // The number of common exceptions is not fixed here; the test only needs it to be above zero
    // and then to stay the same.
    const size_t once = calendar->exceptions().size();
    ASSERT_GT(once, 0u);
    editor->setEditing(true, false);
    // The exceptions fill rows 0 to once - 1, so this is the last of them; the row after it would
    // add a new one.
    editor->didSelectRow(editor->tableView(), {9, static_cast<long>(once) - 1});  // opens, adds nothing
    EXPECT_EQ(calendar->exceptions().size(), once);

    // The name field: an empty name stores none.
    auto cell = editor->cellForRow(editor->tableView(), {0, 0});
    auto* field = dynamic_cast<platform::ui::TextField*>(cell->contentView().viewWithTag(kivCalendarController::kNameTag));
    ASSERT_TRUE(field);
    // Asking again must not build a new cell, or the field fetched above would no longer be the
    // one on show.
    EXPECT_EQ(editor->cellForRow(editor->tableView(), {0, 0}), cell);  // one cell for the editor's life
    field->setText("");
    // Called directly, as the field would do at the end of typing. The name must become absent,
    // not an empty string.
    editor->textFieldDidEndEditing(*field);
    EXPECT_FALSE(calendar->name().has_value());

    // A calendar without a name opens in editing mode.
    auto fresh = kivCalendarController::initWithCalendar(kivCalendar::create());
    fresh->view();
    fresh->viewDidAppear(false);
    EXPECT_TRUE(fresh->isEditing());
}
