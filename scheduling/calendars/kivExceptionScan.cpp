#include "scheduling/calendars/kivExceptionScan.h"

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
                entry.to = entry.from + 86400;
                break;
            case kivCalendarException::kPeriod:
                if (!e->from() || !e->to()) continue;
                entry.from = *e->from();
                entry.to = *e->to();
                break;
            case kivCalendarException::kAnnual:
                entry.month = static_cast<long>(e->month());
                entry.day = static_cast<long>(e->day());
                entries_.push_back(entry);
                continue;
            default:
                continue;  // covers nothing
        }
        if (entry.to <= lo || entry.from > hi || !(entry.from < entry.to)) continue;
        entries_.push_back(entry);
    }
}

const kivCalendarDay* kivExceptionScan::dayFor(double date, long month, long day, bool& found) const {
    const Entry* match = nullptr;
    for (const Entry& e : entries_) {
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
    return nullptr;
}
