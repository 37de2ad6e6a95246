// The task calendar's month grid: the grid's days for every weekday a month can start on and
// across clock changes, the marks that fit a day, the day's order of tasks, selection by tap.
#include <gtest/gtest.h>

#include "execution/kivTiming.h"
#include "execution/screens/kivMonthView.h"
#include "tests/execution/TaskQueueFixture.h"

namespace runtest {
namespace {

using platform::Calendar;
using platform::CalendarUnit;

// Checks that the 42 cells start at local midnight on consecutive calendar days.
void expectMidnights(const Calendar& cal, const std::vector<double>& cells) {
    ASSERT_EQ(cells.size(), 42u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto c = cal.components(CalendarUnit::Hour | CalendarUnit::Minute, cells[i]);
        EXPECT_EQ(c.hour, 0) << i;
        EXPECT_EQ(c.minute, 0) << i;
        if (i > 0) {
            EXPECT_EQ(cal.componentsBetween(CalendarUnit::Day, cells[i - 1], cells[i]).day, 1) << i;
        }
    }
}

TEST(MonthGrid, StartsOnTheFirstWeekdayForEveryStartingDay) {
    // 2026: February starts on a Sunday, June Monday, September Tuesday, April Wednesday,
    // January Thursday, May Friday, August Saturday.
    const long months[7] = {2, 6, 9, 4, 1, 5, 8};
    for (int firstWeekday : {1, 2}) {
        Calendar cal = Calendar::gregorian("UTC");
        cal.setFirstWeekday(firstWeekday);
        for (long weekday = 1; weekday <= 7; ++weekday) {
            const long month = months[weekday - 1];
            SCOPED_TRACE("first weekday " + std::to_string(firstWeekday) + " month " + std::to_string(month));
            const auto cells = kivMonthView::gridDates(cal, 2026, month);
            expectMidnights(cal, cells);
            EXPECT_EQ(cal.component(CalendarUnit::Weekday, cells[0]), firstWeekday);
            const long lead = (weekday - firstWeekday + 7) % 7;
            const auto first = cal.components(CalendarUnit::Month | CalendarUnit::Day, cells[lead]);
            EXPECT_EQ(first.month, month);
            EXPECT_EQ(first.day, 1);
        }
    }
    // August 2026 starts on Saturday with 31 days: with Sunday first, the sixth row is August's.
    Calendar sunday = Calendar::gregorian("UTC");
    sunday.setFirstWeekday(1);
    const auto august = kivMonthView::gridDates(sunday, 2026, 8);
    EXPECT_EQ(sunday.component(CalendarUnit::Day, august[36]), 31);
    EXPECT_EQ(sunday.component(CalendarUnit::Month, august[36]), 8);
}

TEST(MonthGrid, CellsStayAtMidnightAcrossClockChanges) {
    struct Case {
        const char* zone;
        long month;
    } cases[] = {{"Europe/Berlin", 3}, {"Europe/Berlin", 10}, {"America/New_York", 3}, {"America/New_York", 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.month));
        Calendar cal = Calendar::gregorian(c.zone);
        const auto cells = kivMonthView::gridDates(cal, 2026, c.month);
        expectMidnights(cal, cells);
        // One of the days is 23 or 25 hours long.
        bool shortOrLong = false;
        for (std::size_t i = 1; i < cells.size(); ++i) shortOrLong |= cells[i] - cells[i - 1] != 86400;
        EXPECT_TRUE(shortOrLong);
    }
}

TEST(MonthGrid, MarksDealtInTurnsUpToTheWidth) {
    using M = kivMonthView::Mark;
    struct Case {
        int64_t done, running, planned;
        double width;
        std::vector<M> marks;
    } cases[] = {
        {1, 3, 4, 45, {M::MarkDone, M::MarkRunning, M::MarkRunning, M::MarkPlanned, M::MarkPlanned}},
        {0, 0, 0, 45, {}},
        {2, 0, 0, 45, {M::MarkDone, M::MarkDone}},
        {9, 0, 0, 45, {M::MarkDone, M::MarkDone, M::MarkDone, M::MarkDone, M::MarkDone}},
        {1, 1, 1, 17, {M::MarkRunning}},  // one fits
        {1, 1, 1, 10, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kivMonthView::marksFor(c.done, c.running, c.planned, c.width), c.marks)
            << c.done << " " << c.running << " " << c.planned << " " << c.width;
}

class MonthViewTest : public TaskQueueTest {
protected:
    // A current timing of the mode, set directly.
    static void timed(const std::shared_ptr<kivObject>& o, int32_t mode, double from,
                      std::optional<double> to = std::nullopt) {
        auto t = kivTiming::newTimingFor(o);
        t->setMode(mode);
        t->setStartDirect(from);
        t->setEndDirect(to);
        o->addTiming(t);
        if (mode == kivTiming::kReal) o->setRealTiming(t);
        else o->setPlanTiming(t);
    }
};

TEST_F(MonthViewTest, DaySortsByFolderStatusStartsAndId) {
    auto folderB = folderIn(diagram, "B");
    auto folderA = folderIn(diagram, "A");
    auto planned = object("Planned", kProcessType, folderA);
    timed(planned, kivTiming::kPlan, now() - 3600);
    auto done = object("Done", kProcessType, folderA);
    timed(done, kivTiming::kReal, now() - 7200, now() - 3600);
    auto lateRun = object("LateRun", kProcessType, folderA);
    timed(lateRun, kivTiming::kReal, now() - 600);
    auto earlyRun = object("EarlyRun", kProcessType, folderA);
    timed(earlyRun, kivTiming::kReal, now() - 1200);
    auto other = object("OtherFolder", kProcessType, folderB);
    timed(other, kivTiming::kReal, now() - 60);

    kivMonthViewDay day;
    day.setKivObjects(kivPeriodCollection::ObjectList{planned, other, done, lateRun, earlyRun});
    day.sortObjects();
    ASSERT_TRUE(day.isSorted());
    // Folder B's diagram was made first, so it has the lower identifier.
    ASSERT_LT(folderB->kivID(), folderA->kivID());
    EXPECT_EQ(names(*day.kivObjects()),
              (std::vector<std::string>{"OtherFolder", "EarlyRun", "LateRun", "Planned", "Done"}));
    day.setKivObjects(std::nullopt);
    EXPECT_FALSE(day.isSorted());
}

class RecordingMonthParent : public kivMonthViewParent {
public:
    void setDay(kivMonthViewDay& day) override { days.push_back(day.date); }
    std::vector<double> days;
};

TEST_F(MonthViewTest, SelectingDaysAndMonths) {
    auto parent = std::make_shared<RecordingMonthParent>();
    auto view = std::make_shared<kivMonthView>(platform::Rect{0, 0, 450, 250}, parent);
    const Calendar cal = kivCalendar::baseCalendar();
    // Opens on today (Monday 2 March 2026) and hands it to the parent.
    EXPECT_EQ(view->month(), 3);
    EXPECT_EQ(view->year(), 2026);
    ASSERT_FALSE(parent->days.empty());
    EXPECT_EQ(parent->days.back(), cal.startOfDay(now()));
    EXPECT_EQ(view->dayLabel().text(), "Today");

    // The last cell is a grey day of April: April shows with that day selected.
    ASSERT_TRUE(view->days()[41].isOuterPeriod);
    const double grey = view->days()[41].date;
    view->selectDay(41);
    EXPECT_EQ(view->month(), 4);
    EXPECT_EQ(view->date(), grey);
    EXPECT_EQ(parent->days.back(), grey);

    view->previousMonth();
    view->previousMonth();
    EXPECT_EQ(view->month(), 2);
    view->setDate(std::nullopt);
    EXPECT_EQ(view->month(), 2);
}

}  // namespace
}  // namespace runtest
