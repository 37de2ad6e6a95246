#pragma once
// The exceptions of one calendar prepared for a walk over a span of dates: flat entries in
// list order, without the dated exceptions that cannot cover any date of the span. Dropping
// those does not change any answer, because an exception that does not cover a date takes
// no part in choosing that date's day. Valid while the calendar's exceptions are unchanged.
#include <bitset>
#include <cstdint>
#include <utility>
#include <memory>
#include <vector>

#include "scheduling/calendars/kivCalendarException.h"

class ExceptionScan {
public:
    ExceptionScan() = default;
    ExceptionScan(const std::vector<std::shared_ptr<kivCalendarException>>& list, double lo, double hi);

    // The choice of kivCalendarException::dayFor for a date of the span whose month and day
    // (in the calendars' date system) are given.
    const kivCalendarDay* dayFor(double date, long month, long day, bool& found) const;
    bool empty() const { return entries_.empty(); }

private:
    struct Entry {
        int32_t type;
        double from, to;  // the covered span of a dated exception
        long month, day;  // of an annual one
        const kivCalendarDay* times;
    };
    // Whether any entry can cover a date: most dates are covered by none, and answer here.
    bool mayCover(double date, long month, long day) const;

    std::vector<Entry> entries_;
    std::bitset<14 * 32> annualDates_;                 // month * 32 + day
    std::vector<std::pair<double, double>> spans_;  // union of the dated spans, in order
};
