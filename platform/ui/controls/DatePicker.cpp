/*
 * Turns an instant into wheel rows and the rows back into an instant. Columns feeds the PickerView
 * its counts, titles and widths from the picker's mode, interval and dayBase_. showDate splits
 * date_ into components and places the wheels; when the user settles a wheel, userTurned reads the
 * rows, composes and clamps a new date_, calls showDate again and then sends ValueChanged. The
 * setters that change the value, mode, limits or interval also end in showDate, which sends
 * nothing.
 */
#include "platform/ui/controls/DatePicker.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/Calendar.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/time/DateFormatter.h"
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/views/Look.h"

namespace platform::ui {
namespace {

constexpr CalendarUnit kAll = CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day | CalendarUnit::Hour |
                              CalendarUnit::Minute | CalendarUnit::Second;
// The "Today" row title.
constexpr const char* kTodayTitle = "Today";

// Pads minutes: 5 becomes "05", 12 stays "12".
std::string twoDigits(long v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// The instant of the components, the day pulled back to the month's last where it runs over.
double compose(const Calendar& cal, long year, long month, long day, long hour, long minute, long second) {
    // Tries the day and then earlier ones until the result is in the wanted month. For 31 February
    // 2023, days 31, 30 and 29 do not land in February, so 28 is taken. Days below 28 skip the
    // loop, as they need no pulling back.
    for (long d = day; d >= 28; --d) {
        DateComponents c;
        c.year = year;
        c.month = month;
        c.day = d;
        c.hour = hour;
        c.minute = minute;
        c.second = second;
        auto t = cal.date(c);
        if (t && cal.component(CalendarUnit::Month, *t) == month) return *t;
    }
    DateComponents c;
    c.year = year;
    c.month = month;
    c.day = std::min(day, 28L);
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    // Where the calendar has no instant for the components, the result is 0.
    return cal.date(c).value_or(0);
}

}  // namespace

// Both data source and delegate of the wheels. It reads the owner's fields at each call, so a
// change of mode, interval or dayBase_ shows once the wheels reload. The owner holds it by
// shared_ptr, while PickerView keeps weak pointers.
class DatePicker::Columns : public PickerViewDataSource, public PickerViewDelegate {
public:
    explicit Columns(DatePicker& owner) : owner_(owner) {}

    long numberOfComponents(PickerView&) override { return owner_.mode_ == DatePickerMode::Time ? 2 : 3; }

    long numberOfRows(PickerView&, long component) override {
        switch (kind(component)) {
            case Kind::Month: return 12;
            // The count is the same for every month; compose pulls a day past the month's end
            // back.
            case Kind::Day: return 31;
            case Kind::Year: return kLastYear - kFirstYear + 1;
            // 7301 rows, with the value's own day in the middle at row 3650.
            case Kind::DayOfRange: return 2 * kDaysAround + 1;
            case Kind::Hour: return 24;
            // An interval of 15 gives 4 rows: 00, 15, 30 and 45.
            case Kind::Minute: return 60 / owner_.minuteInterval_;
        }
        return 0;
    }

    std::optional<std::string> titleForRow(PickerView&, long row, long component) override {
        switch (kind(component)) {
            case Kind::Month: {
                auto names = Calendar::current().monthSymbols(SymbolWidth::Full, SymbolContext::Standalone);
                return row >= 0 && row < static_cast<long>(names.size()) ? names[row] : std::to_string(row + 1);
            }
            case Kind::Day: return std::to_string(row + 1);
            case Kind::Year: return std::to_string(kFirstYear + row);
            case Kind::DayOfRange: {
                double day = dayRow(row);
                if (Calendar::current().isDateInSameDay(day, Clock::now())) return localized(kTodayTitle);
                return DateFormatter::withPattern("EEE MMM d").format(day);
            }
            case Kind::Hour: return std::to_string(row);
            case Kind::Minute: return twoDigits(row * owner_.minuteInterval_);
        }
        return std::nullopt;
    }

    double widthForComponent(PickerView& picker, long component) override {
        // The shares add up to less than 1 (0.9 for a date, 0.6 for a time, 0.86 for both);
        // PickerView centres the columns in what is left.
        double w = picker.bounds().width - 2 * PickerView::kComponentGap;
        switch (kind(component)) {
            case Kind::Month: return w * 0.42;
            case Kind::Day: return w * 0.18;
            case Kind::Year: return w * 0.3;
            case Kind::DayOfRange: return w * 0.5;
            case Kind::Hour:
            case Kind::Minute: return owner_.mode_ == DatePickerMode::Time ? w * 0.3 : w * 0.18;
        }
        return 0;
    }

    // Whichever wheel turned, userTurned reads them all again. PickerView::selectRow does not call
    // this, so showDate cannot loop back here.
    void didSelectRow(PickerView&, long, long) override { owner_.userTurned(); }

    enum class Kind { Month, Day, Year, DayOfRange, Hour, Minute };
    Kind kind(long component) const {
        switch (owner_.mode_) {
            case DatePickerMode::Date: return component == 0 ? Kind::Month : component == 1 ? Kind::Day : Kind::Year;
            case DatePickerMode::Time: return component == 0 ? Kind::Hour : Kind::Minute;
            case DatePickerMode::DateAndTime:
                return component == 0 ? Kind::DayOfRange : component == 1 ? Kind::Hour : Kind::Minute;
        }
        return Kind::Day;
    }
    // Counts in calendar days, not in steps of 86400 seconds, so rows stay on the right day across
    // a daylight-saving change.
    double dayRow(long row) const {
        return Calendar::current().dateByAdding(CalendarUnit::Day, row, owner_.dayBase_).value_or(owner_.dayBase_);
    }

private:
    DatePicker& owner_;
};

DatePicker::DatePicker(const Rect& frame) : Control(frame) {
    if (frame.isEmpty()) setFrame({frame.x, frame.y, 320, look::kPickerHeight});
    date_ = Clock::now();
    wheels_ = std::make_shared<PickerView>(bounds());
    wheels_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(wheels_);
    // Must exist before showDate, which hands it to the wheels.
    columns_ = std::make_shared<Columns>(*this);
    showDate();
}

DatePicker::~DatePicker() = default;

double DatePicker::clamped(double date) const {
    // The maximum is applied last, so it wins if the limits cross.
    if (minimum_ && date < *minimum_) date = *minimum_;
    if (maximum_ && date > *maximum_) date = *maximum_;
    return date;
}

void DatePicker::setDate(double date, bool) {
    date_ = clamped(date);
    showDate();
}

void DatePicker::setDatePickerMode(DatePickerMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    showDate();
}

void DatePicker::setMinimumDate(std::optional<double> date) {
    minimum_ = date;
    // Setting the same value again pulls it inside the new limit and moves the wheels.
    setDate(date_);
}

void DatePicker::setMaximumDate(std::optional<double> date) {
    maximum_ = date;
    setDate(date_);
}

void DatePicker::setMinuteInterval(long minutes) {
    // The range test comes first, so the remainder is never taken with 0. A value such as 7 is
    // refused because 60 is not a multiple of it.
    if (minutes < 1 || minutes > 30 || 60 % minutes != 0) return;
    minuteInterval_ = minutes;
    showDate();
}

// Puts the wheels on the value (no events).
void DatePicker::showDate() {
    Calendar cal = Calendar::current();
    DateComponents c = cal.components(kAll, date_);
    // Moves the first day row so that the value's day falls on row kDaysAround.
    dayBase_ = cal.dateByAdding(CalendarUnit::Day, -kDaysAround, cal.startOfDay(date_)).value_or(date_);
    // Setting these again makes the wheels reload their counts and titles. It has to come before
    // selectRow, which clamps to the loaded row counts.
    wheels_->setDataSource(columns_);
    wheels_->setDelegate(columns_);
    // Rounds down to a step: minute 37 with an interval of 15 selects row 2, shown as 30, while
    // date_ keeps 37.
    long minuteRow = c.minute.value_or(0) / minuteInterval_;
    switch (mode_) {
        case DatePickerMode::Date:
            wheels_->selectRow(c.month.value_or(1) - 1, 0);
            wheels_->selectRow(c.day.value_or(1) - 1, 1);
            wheels_->selectRow(c.year.value_or(kFirstYear) - kFirstYear, 2);
            break;
        case DatePickerMode::Time:
            wheels_->selectRow(c.hour.value_or(0), 0);
            wheels_->selectRow(minuteRow, 1);
            break;
        case DatePickerMode::DateAndTime:
            wheels_->selectRow(kDaysAround, 0);
            wheels_->selectRow(c.hour.value_or(0), 1);
            wheels_->selectRow(minuteRow, 2);
            break;
    }
}

void DatePicker::userTurned() {
    Calendar cal = Calendar::current();
    DateComponents old = cal.components(kAll, date_);
    // Start from the old components, so whatever the mode has no wheel for carries over.
    long year = old.year.value_or(kFirstYear), month = old.month.value_or(1), day = old.day.value_or(1);
    long hour = old.hour.value_or(0), minute = old.minute.value_or(0), second = old.second.value_or(0);
    PickerView& w = *wheels_;
    switch (mode_) {
        case DatePickerMode::Date:
            month = w.selectedRow(0) + 1;
            day = w.selectedRow(1) + 1;
            year = kFirstYear + w.selectedRow(2);
            break;
        case DatePickerMode::Time:
            hour = w.selectedRow(0);
            minute = w.selectedRow(1) * minuteInterval_;
            second = 0;
            break;
        case DatePickerMode::DateAndTime: {
            // Row to calendar day uses the dayBase_ of the last showDate, so it must be read
            // before the wheels are centred again.
            DateComponents d = cal.components(CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day,
                                              columns_->dayRow(w.selectedRow(0)));
            year = d.year.value_or(year);
            month = d.month.value_or(month);
            day = d.day.value_or(day);
            hour = w.selectedRow(1);
            minute = w.selectedRow(2) * minuteInterval_;
            second = 0;
            break;
        }
    }
    double next = clamped(compose(cal, year, month, day, hour, minute, second));
    bool changed = next != date_;
    date_ = next;
    // Re-centre the day wheel and show what the value became (clamped, or the month's end).
    showDate();
    // Sent last, when date_ and the wheels agree. Turning past the maximum while already on it
    // clamps back to the same instant and sends nothing.
    if (changed) sendActionsForControlEvents(ControlEventValueChanged);
}

Size DatePicker::sizeThatFits(Size size) const { return {size.width > 0 ? size.width : 320, look::kPickerHeight}; }

void DatePicker::layoutSubviews() { wheels_->setFrame(bounds()); }

}  // namespace platform::ui
