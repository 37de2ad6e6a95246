#pragma once
// Dates in the current zone and small calendar builders for the scheduling tests.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "platform/foundation/time/Calendar.h"
#include "platform/foundation/time/DateFormatter.h"
#include "platform/foundation/time/Locale.h"
#include "scheduling/calendars/kivCalendar.h"

namespace schedtest {

constexpr double kHour = 3600;

// The instant of a local wall-clock time in the current zone.
inline double at(long y, long mo, long d, long h = 0, long mi = 0) {
    platform::DateComponents c;
    c.year = y;
    c.month = mo;
    c.day = d;
    c.hour = h;
    c.minute = mi;
    c.second = 0;
    return platform::Calendar::gregorian().date(c).value();
}

// An instant as local "yyyy-MM-dd HH:mm" text, so failures read as dates.
inline std::string local(double instant) {
    auto f = platform::DateFormatter::withPattern("yyyy-MM-dd HH:mm:ss");
    f.setGregorian(true);
    return f.format(instant);
}

inline std::shared_ptr<kivCalendarDay> day(std::initializer_list<kivWorkingInterval> times) {
    auto d = std::make_shared<kivCalendarDay>();
    for (const auto& t : times) d->insertTime(t);
    return d;
}

// A calendar whose days (Sunday first) all have the same intervals, or none where the
// mask has no bit (bit 0 Sunday ... bit 6 Saturday).
inline std::shared_ptr<kivCalendar> weekly(std::initializer_list<kivWorkingInterval> times, int mask = 0x7f) {
    auto c = kivCalendar::create();
    std::vector<std::shared_ptr<kivCalendarDay>> days;
    for (int i = 0; i < 7; ++i) days.push_back((mask >> i) & 1 ? day(times) : day({}));
    c->setWeekDays(days);
    c->calculateSummaryTimes();
    return c;
}

inline std::shared_ptr<kivCalendarException> oneDay(double from, std::shared_ptr<kivCalendarDay> times = nullptr) {
    auto e = std::make_shared<kivCalendarException>();
    e->setType(kivCalendarException::kOneDay);
    e->setFrom(from);
    e->setDayTimes(std::move(times));
    e->setIsWorking(e->dayTimes() != nullptr);
    return e;
}

inline std::shared_ptr<kivCalendarException> period(double from, double to, std::shared_ptr<kivCalendarDay> times = nullptr) {
    auto e = oneDay(from, std::move(times));
    e->setType(kivCalendarException::kPeriod);
    e->setTo(to);
    return e;
}

inline std::shared_ptr<kivCalendarException> annual(long month, long dayOfMonth, std::shared_ptr<kivCalendarDay> times = nullptr) {
    auto e = kivCalendarException::annualExceptionWithMonth(month, dayOfMonth);
    e->setDayTimes(std::move(times));
    e->setIsWorking(e->dayTimes() != nullptr);
    return e;
}

}  // namespace schedtest
