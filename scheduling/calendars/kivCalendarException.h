#pragma once
// An exception to a calendar's week: one day, a period or a date in every year, with its own
// working times (dayTimes) or, without them, no work on the days it covers.
// A one-day exception covers its local calendar day: from `from` to the next local midnight,
// so a day of 23 or 25 hours is covered whole and the next day not at all.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/time/Calendar.h"
#include "platform/foundation/archives/Coding.h"
#include "scheduling/calendars/kivCalendarDay.h"

class kivCalendarException : public platform::Coding {
public:
    // When the exception applies; kNone, no date, is told apart by its day's times.
    enum Type : int32_t { kNone = 0, kOneDay = 1, kPeriod = 2, kAnnual = 3 };

    kivCalendarException() = default;
    static std::shared_ptr<kivCalendarException> annualExceptionWithMonth(int64_t month, int64_t day);

    // Whether the exception covers the date; `c` (when given) holds the date's month and day
    // in the calendar system of the calendars.
    bool isActualFor(double date, const platform::DateComponents* c) const;
    // The end of a one-day exception starting at `from`: the next local midnight.
    static double oneDayEnd(double from);
    std::shared_ptr<kivCalendarException> copy() const;
    bool isEqualTo(const kivCalendarException* other) const;

    // Of a list, the day that the first deciding exception gives for a date: `found` is set
    // when an exception decides; the day is nullptr when it makes the date non-working.
    static const kivCalendarDay* dayFor(const std::vector<std::shared_ptr<kivCalendarException>>& list,
                                        double date, const platform::DateComponents* c, bool& found);

    int32_t type() const { return type_; }
    void setType(int32_t v) { type_ = v; }
    int64_t day() const { return day_; }
    void setDay(int64_t v) { day_ = v; }
    int64_t month() const { return month_; }
    void setMonth(int64_t v) { month_ = v; }
    const std::optional<double>& from() const { return from_; }
    void setFrom(const std::optional<double>& v) { from_ = v; }
    const std::optional<double>& to() const { return to_; }
    void setTo(const std::optional<double>& v) { to_ = v; }
    bool isWorking() const { return isWorking_; }
    void setIsWorking(bool v) { isWorking_ = v; }
    const std::shared_ptr<kivCalendarDay>& dayTimes() const { return dayTimes_; }
    void setDayTimes(const std::shared_ptr<kivCalendarDay>& d) { dayTimes_ = d; }

    std::string codingClassName() const override { return "kivCalendarException"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;
    static void registerCodingClass();

private:
    int32_t type_ = 0;
    int64_t day_ = 0;
    int64_t month_ = 0;
    std::optional<double> from_, to_;
    bool isWorking_ = false;
    std::shared_ptr<kivCalendarDay> dayTimes_;
};
