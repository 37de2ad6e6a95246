/*
 * Decides which calendar exception covers a date and which day times it brings. The constructor
 * makes one pass over the list and keeps what can matter between lo and hi: entries in list order,
 * a bit set of annual month and day keys, and merged time spans. dayFor asks mayCover first, which
 * reads just the bits and spans, and walks the entries only after a yes. Entries hold raw pointers
 * to day times, so those must outlive the scan.
 */
#include "scheduling/calendars/kivExceptionScan.h"

#include <algorithm>

namespace {
// These bounds keep month * 32 + day unique per pair, with 13 * 32 + 31 = 447 as the largest key.
bool isDateKey(long month, long day) { return month >= 0 && month <= 13 && day >= 0 && day < 32; }
}  // namespace

kivExceptionScan::kivExceptionScan(const std::vector<std::shared_ptr<kivCalendarException>>& list, double lo,
                                   double hi) {
    entries_.reserve(list.size());
    for (const auto& e : list) {
        if (!e) continue;
        Entry entry{e->type(), 0, 0, 0, 0, e->dayTimes().get()};
        switch (e->type()) {
            case kivCalendarException::kOneDay:
                if (!e->from()) continue;
                entry.from = *e->from();
                entry.to = kivCalendarException::oneDayEnd(entry.from);
                break;
            case kivCalendarException::kPeriod:
                if (!e->from() || !e->to()) continue;
                entry.from = *e->from();
                entry.to = *e->to();
                break;
            case kivCalendarException::kAnnual:
                entry.month = static_cast<long>(e->month());
                entry.day = static_cast<long>(e->day());
                if (!isDateKey(entry.month, entry.day)) continue;  // no date has it
                annualDates_.set(static_cast<size_t>(entry.month * 32 + entry.day));
                entries_.push_back(entry);
                continue;
            default:
                continue;  // covers nothing
        }
        // Spans are half-open: one ending exactly at lo is dropped, one starting exactly at hi
        // stays. The negated comparison also drops empty and reversed spans.
        if (entry.to <= lo || entry.from > hi || !(entry.from < entry.to)) continue;
        entries_.push_back(entry);
        spans_.emplace_back(entry.from, entry.to);
    }
    std::sort(spans_.begin(), spans_.end());
    std::vector<std::pair<double, double>> merged;
    for (const auto& s : spans_) {
        // After sorting, only the last merged span can touch the next one; [0, 10) and [10, 20)
        // become [0, 20).
        if (!merged.empty() && s.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, s.second);
        else
            merged.push_back(s);
    }
    spans_ = std::move(merged);
}

bool kivExceptionScan::mayCover(double date, long month, long day) const {
    if (isDateKey(month, day) && annualDates_.test(static_cast<size_t>(month * 32 + day))) return true;
    auto it = std::upper_bound(spans_.begin(), spans_.end(), date,
                               [](double d, const std::pair<double, double>& s) { return d < s.first; });
    // Merged spans are disjoint, so only the last one starting at or before the date can hold it.
    return it != spans_.begin() && date < std::prev(it)->second;
}

const kivCalendarDay* kivExceptionScan::dayFor(double date, long month, long day, bool& found) const {
    if (!mayCover(date, month, day)) {
        found = false;
        return nullptr;
    }
    const Entry* match = nullptr;
    for (const Entry& e : entries_) {
        // A match without times is provisional: later periods can no longer replace it, and after
        // an annual match only a one-day entry can. The first covering entry with times that gets
        // this far ends the search.
        if (match) {
            if (e.type == kivCalendarException::kPeriod) continue;
            if (match->type == kivCalendarException::kAnnual && e.type != kivCalendarException::kOneDay) continue;
        }
        bool covers = e.type == kivCalendarException::kAnnual ? (e.month == month && e.day == day)
                                                              : (date >= e.from && e.to > date);
        if (!covers) continue;
        if (e.times) {
            found = true;
            return e.times;
        }
        match = &e;
    }
    found = match != nullptr;
    // With found true, null means that an exception covers the date but has no times of its own.
    return nullptr;
}
