#pragma once
// A date picker over a wheel picker, in three modes: time (hour, minute), date (month, day,
// year) and date and time (day, hour, minute), in the current calendar and time zone, hours
// 0-23. A user turn sends ValueChanged; a value set from code sends nothing.
//
// The value is clamped to [minimumDate, maximumDate] (the wheels turn back to it). Minutes
// go in steps of minuteInterval. In date mode a new day keeps the time of day of the old
// value (its wall-clock hour, minute and second, also across a daylight-saving change); in
// time mode a new time keeps the day. A day past the month's end (31 February) becomes the
// month's last day.
#include <memory>
#include <optional>

#include "platform/ui/controls/Control.h"

namespace platform::ui {

class PickerView;

enum class DatePickerMode { Time, Date, DateAndTime };

class DatePicker : public Control {
public:
    static constexpr long kFirstYear = 1900;
    static constexpr long kLastYear = 2199;
    // Days shown either side of the value in date-and-time mode.
    static constexpr long kDaysAround = 3650;

    explicit DatePicker(const Rect& frame = {});
    ~DatePicker() override;

    double date() const { return date_; }
    void setDate(double date, bool animated = false);
    DatePickerMode datePickerMode() const { return mode_; }
    // Keeps the value.
    void setDatePickerMode(DatePickerMode mode);
    std::optional<double> minimumDate() const { return minimum_; }
    void setMinimumDate(std::optional<double> date);
    std::optional<double> maximumDate() const { return maximum_; }
    void setMaximumDate(std::optional<double> date);
    long minuteInterval() const { return minuteInterval_; }
    // A divisor of 60 from 1 to 30; other values are ignored.
    void setMinuteInterval(long minutes);

    // The wheels (for tests and the driver).
    PickerView& wheels() { return *wheels_; }

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;

private:
    class Columns;
    friend class Columns;
    double clamped(double date) const;
    void showDate();
    void userTurned();

    std::shared_ptr<PickerView> wheels_;
    std::shared_ptr<Columns> columns_;
    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    double date_ = 0;
    double dayBase_ = 0;  // start of the first day row in date-and-time mode
    std::optional<double> minimum_, maximum_;
    long minuteInterval_ = 1;
};

}  // namespace platform::ui
