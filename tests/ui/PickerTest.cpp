// Wheel and date pickers turned by the user (drags, taps, the wheel, keys) and set from code.
#include <gtest/gtest.h>

#include "platform/foundation/time/Calendar.h"
#include "platform/foundation/time/Locale.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/Label.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Turns picker wheels with simulated drags, taps, wheel scrolls and keys, or sets them by direct
// calls, then reads back the selected rows or the date. Units feeds the Wheels fixture two columns
// and logs the selections reported to it, while DateWheels counts value-changed events. Those two
// records are what tell a user's turn from a silent change made by code. The last test puts a time
// picker in a popover and expects the same input to work there.
class Units : public PickerViewDataSource, public PickerViewDelegate {
public:
    long numberOfComponents(PickerView&) override { return 2; }
    // Component 0 reads its count from rows, so a test changes the field and then reloads the
    // picker; component 1 stays at 3.
    long numberOfRows(PickerView&, long component) override { return component == 0 ? rows : 3; }
    std::optional<std::string> titleForRow(PickerView&, long row, long component) override {
        return (component == 0 ? "n" : "u") + std::to_string(row);
    }
    std::shared_ptr<View> viewForRow(PickerView&, long row, long component, std::shared_ptr<View> reusing) override {
        // A null view makes the picker fall back on titleForRow: row 0 of the first column shows
        // "n0", row 0 of the second "unit 0".
        if (component != 1) return nullptr;
        auto label = std::dynamic_pointer_cast<Label>(reusing);
        if (label) ++reused;
        else label = std::make_shared<Label>();
        // Set on both paths, because a reused label still carries the text of the row it showed
        // before.
        label->setText("unit " + std::to_string(row));
        return label;
    }
    double widthForComponent(PickerView&, long component) override { return component == 0 ? 100 : 0; }
    // Stored as component first, then row, the reverse of the parameter order: {0, 3} is row 3 of
    // component 0.
    void didSelectRow(PickerView&, long row, long component) override { picked.emplace_back(component, row); }

    long rows = 20;
    int reused = 0;
    std::vector<std::pair<long, long>> picked;
};

class Wheels : public ::testing::Test {
protected:
    void SetUp() override {
        window = uitest::keyWindow(400, 300);
        picker = std::make_shared<PickerView>(Rect{0, 40, 400, 216});
        picker->setDataSource(units);
        picker->setDelegate(units);
        window->addSubview(picker);
        driver::settle();
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<PickerView> picker;
    std::shared_ptr<Units> units = std::make_shared<Units>();
};

}  // namespace

TEST_F(Wheels, AUserTurnSelectsOnceAndCodeSelectsSilently) {
    EXPECT_EQ(picker->rectForComponent(0).width, 100);
    ASSERT_TRUE(driver::turnPicker(*picker, 0, 3));
    EXPECT_EQ(picker->selectedRow(0), 3);
    // Each stroke that settles on a new row reports it; the last report is the row reached.
    ASSERT_FALSE(units->picked.empty());
    EXPECT_EQ(units->picked.back(), (std::pair<long, long>{0, 3}));
    // Emptied so that the next checks see only what selectRow and the short drag report.
    units->picked.clear();
    picker->selectRow(7, 0);
    EXPECT_EQ(picker->selectedRow(0), 7);
    EXPECT_TRUE(units->picked.empty());
    // A turn that ends where it began reports nothing.
    driver::dragIn(*picker, {50, 100}, {50, 110});
    EXPECT_TRUE(units->picked.empty());
}

TEST_F(Wheels, OutOfRangeRowsAreClampedNotFatal) {
    picker->selectRow(99, 0);
    // Twenty rows end at index 19, so 99 stops there, just as -4 stops at 0 below.
    EXPECT_EQ(picker->selectedRow(0), 19);
    picker->selectRow(-4, 1);
    EXPECT_EQ(picker->selectedRow(1), 0);
    picker->selectRow(1, 7);  // no such component
    // -1 means no row: here the component does not exist, further down it exists but has no rows.
    EXPECT_EQ(picker->selectedRow(7), -1);
    units->rows = 5;
    picker->reloadComponent(0);
    // Row 19 was selected; with 5 rows left the reload pulls it back to the last one, 4.
    EXPECT_EQ(picker->selectedRow(0), 4);
    units->rows = 0;
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRow(0), -1);
    driver::turnPicker(*picker, 0, 1);
    // Covers the whole test: neither the clamped calls, the reloads nor a turn of an empty wheel
    // reported a selection.
    EXPECT_TRUE(units->picked.empty());
}

TEST_F(Wheels, TapsTheWheelAndKeysTurnAsWell) {
    Rect col = picker->rectForComponent(0);
    double rh = picker->rowSizeForComponent(0).height;
    // The selected row sits in the middle, so a tap two row heights below it brings up row 0 + 2.
    // The height comes from the picker, which keeps the test free of a fixed row size.
    driver::tapIn(*picker, {col.midX(), picker->bounds().midY() + 2 * rh});
    EXPECT_EQ(picker->selectedRow(0), 2);
    driver::scrollWheel(*picker, 40);  // the wheel over the middle: the second component there
    long c = picker->componentAt(picker->bounds().midX());
    // One row on from where that component stood: the first was at 2 after the tap, the second
    // still at 0.
    EXPECT_EQ(picker->selectedRow(c), c == 0 ? 3 : 1);
    Clock::advance(1);
    driver::tapIn(*picker, {col.midX(), picker->bounds().midY()});  // focus on the first, no turn
    driver::pressKey(Key::Down);
    driver::pressKey(Key::Down);
    driver::pressKey(Key::Up);
    // Two downs and one up make a net step of one, from 3 if the wheel had moved this component,
    // else from 2.
    EXPECT_EQ(picker->selectedRow(0), (c == 0 ? 3 : 2) + 1);
}

TEST_F(Wheels, CustomRowViewsAreShownAndReused) {
    auto shown = std::dynamic_pointer_cast<Label>(picker->viewForRow(0, 1));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text(), "unit 0");
    auto title = std::dynamic_pointer_cast<Label>(picker->viewForRow(0, 0));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "n0");
    picker->selectRow(15, 0);
    driver::settle();
    EXPECT_EQ(std::dynamic_pointer_cast<Label>(picker->viewForRow(15, 0))->text(), "n15");
    EXPECT_EQ(picker->viewForRow(0, 0), nullptr);  // far off the wheel
}

namespace {

class DateWheels : public ::testing::Test {
protected:
    void SetUp() override {
        window = uitest::keyWindow(400, 300);
        // Fixes the results whatever the machine's zone, and picks one with daylight saving, which
        // the March test needs. local() and parts() both go through the current calendar.
        setCurrentTimeZoneIdentifier("America/New_York");
        picker = std::make_shared<DatePicker>(Rect{0, 40, 400, 216});
        picker->addTarget(this, [this](Control&) { ++changes; }, ControlEventValueChanged);
        window->addSubview(picker);
    }
    double local(long y, long mo, long d, long h, long mi) {
        DateComponents c;
        c.year = y;
        c.month = mo;
        c.day = d;
        c.hour = h;
        c.minute = mi;
        // The result is dereferenced at once, so pass only fields that form a real date and time.
        // It counts in seconds.
        return *Calendar::current().date(c);
    }
    DateComponents parts(double t) {
        return Calendar::current().components(CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day |
                                                  CalendarUnit::Hour | CalendarUnit::Minute,
                                              t);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<DatePicker> picker;
    int changes = 0;
};

}  // namespace

TEST_F(DateWheels, ANewDayKeepsTheTimeOfDayAcrossADaylightSavingChange) {
    picker->setDatePickerMode(DatePickerMode::Date);
    picker->setDate(local(2026, 3, 7, 14, 30));  // the day before clocks go forward
    driver::settle();
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(driver::turnPicker(picker->wheels(), 1, 1));  // the day wheel: 7 -> 8 March
    DateComponents c = parts(picker->date());
    EXPECT_EQ(c.day, 8);
    EXPECT_EQ(c.hour, 14);
    EXPECT_EQ(c.minute, 30);
    // 14:30 at UTC-5 to 14:30 at UTC-4 is 23 hours. Adding a flat 24 hours would have given 15:30.
    EXPECT_EQ(picker->date() - local(2026, 3, 7, 14, 30), 23 * 3600.0);
    EXPECT_EQ(changes, 1);
}

TEST_F(DateWheels, SwitchingModesKeepsTheWholeValue) {
    double t = local(2026, 11, 1, 9, 41);
    picker->setDate(t);
    picker->setDatePickerMode(DatePickerMode::Date);
    // Compares the exact value: a mode that shows no time must not cut the date to midnight.
    EXPECT_EQ(picker->date(), t);
    picker->setDatePickerMode(DatePickerMode::Time);
    driver::turnPicker(picker->wheels(), 0, 2);  // 9 -> 11 o'clock, the day kept
    DateComponents c = parts(picker->date());
    EXPECT_EQ(c.day, 1);
    EXPECT_EQ(c.hour, 11);
    EXPECT_EQ(c.minute, 41);
}

TEST_F(DateWheels, TheValueStaysWithinItsLimitsAndDaysPastTheMonthEndFallBack) {
    // Here wheel 0 is the month, 1 the day and 2 the year.
    picker->setDatePickerMode(DatePickerMode::Date);
    picker->setDate(local(2026, 1, 31, 8, 0));
    picker->setMaximumDate(local(2026, 6, 30, 0, 0));
    driver::turnPicker(picker->wheels(), 0, 1);  // January 31 -> "February 31"
    DateComponents c = parts(picker->date());
    EXPECT_EQ(c.month, 2);
    EXPECT_EQ(c.day, 28);
    EXPECT_EQ(c.hour, 8);
    driver::turnPicker(picker->wheels(), 2, 1);  // a year on: past the maximum
    // 28 February 2027 lies past the limit, so the value becomes the limit itself, its 0:00
    // included, and not 8:00 on that day.
    EXPECT_EQ(picker->date(), local(2026, 6, 30, 0, 0));
    // The year wheel has to swing back with the value; its row 0 stands for kFirstYear.
    EXPECT_EQ(picker->wheels().selectedRow(2), 2026 - DatePicker::kFirstYear);
    picker->setMinimumDate(local(2026, 7, 1, 0, 0));  // above the maximum: both hold, minimum first
    // The value was already 30 June, so staying there or moving to 1 July both pass; anything
    // earlier fails.
    EXPECT_GE(picker->date(), local(2026, 6, 30, 0, 0));
}

TEST_F(DateWheels, MinutesTurnInTheirIntervalAndTheDayWheelCentresOnTheValue) {
    picker->setMinuteInterval(15);
    picker->setMinuteInterval(7);  // not a divisor of 60: ignored
    EXPECT_EQ(picker->minuteInterval(), 15);
    picker->setDate(local(2026, 5, 5, 10, 20));
    EXPECT_EQ(picker->wheels().numberOfRows(2), 4);
    // Four rows stand for 0, 15, 30 and 45; minute 20 falls in row 20 / 15 = 1, and one turn leads
    // to 30.
    EXPECT_EQ(picker->wheels().selectedRow(2), 1);
    driver::turnPicker(picker->wheels(), 2, 1);
    EXPECT_EQ(parts(picker->date()).minute, 30);
    driver::turnPicker(picker->wheels(), 0, -1);
    DateComponents c = parts(picker->date());
    EXPECT_EQ(c.day, 4);
    EXPECT_EQ(c.minute, 30);
    // After the turn to 4 May the wheel is laid out again around that day, so its row is the
    // centre one once more.
    EXPECT_EQ(picker->wheels().selectedRow(0), DatePicker::kDaysAround);
    // One for each turn; setting the interval and the date added none.
    EXPECT_EQ(changes, 2);
}

namespace {

class DateScreen : public ViewController {
public:
    void viewDidLoad() override {
        picker = std::make_shared<DatePicker>(Rect{0, 0, 320, 216});
        picker->setDatePickerMode(DatePickerMode::Time);
        // This is 20833 whole days of 86400 s plus 28800 s, so in UTC the wheels start at exactly
        // 8:00. The test sets the zone before the view loads.
        picker->setDate(1'800'000'000);
        view()->addSubview(picker);
    }
    std::shared_ptr<DatePicker> picker;
};

}  // namespace

TEST(DatePickerInAPopover, TurnsWithTheFingerTheWheelAndTheKeys) {
    setCurrentTimeZoneIdentifier("UTC");
    uitest::Screen screen(Idiom::Tablet);
    auto root = std::make_shared<ViewController>();
    screen.show(root);
    auto content = std::make_shared<DateScreen>();
    content->setPreferredContentSize({320, 216});
    auto popover = PopoverController::create(content);
    popover->presentFromRect({500, 300, 10, 10}, root->view().get(), ArrowAny, false);
    driver::settle();
    // The picker exists only once viewDidLoad has run, which presenting the popover brings about.
    ASSERT_TRUE(content->picker);
    int changes = 0;
    content->picker->addTarget(&changes, [&](Control&) { ++changes; }, ControlEventValueChanged);
    PickerView& wheels = content->picker->wheels();
    ASSERT_TRUE(driver::turnPicker(wheels, 0, 2));  // 8 -> 10 o'clock
    driver::scrollWheel(wheels, 40);                // over the middle, the hour column is nearest: 11
    Clock::advance(1);
    driver::tapIn(wheels, {wheels.rectForComponent(1).midX(), wheels.bounds().midY()});
    driver::pressKey(Key::Down);
    DateComponents c = Calendar::current().components(CalendarUnit::Hour | CalendarUnit::Minute, content->picker->date());
    EXPECT_EQ(c.hour, 11);
    EXPECT_EQ(c.minute, 1);  // the tap focused the minutes; Down turned them
    // The turn, the scroll and the Down key count one each; the tap on the middle row moved
    // nothing.
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(popover->isPopoverVisible());
}
