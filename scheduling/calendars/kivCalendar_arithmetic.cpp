// Working-time arithmetic: the day that applies to a date, measuring working time between
// two dates, adding working time to a date and moving a date onto working time.
//
// Walks go by local day (kivLocalDay). On a clock-change day the day's wall-clock interval
// times are moved to elapsed seconds after midnight first, so the arithmetic inside a day
// always works in elapsed seconds. A walk that meets kMaxIdleDays days in a row without
// working time gives up and answers the date it reached.
#include <cmath>

#include "platform/foundation/Clock.h"
#include "scheduling/calendars/kivCalendar.h"
#include "scheduling/calendars/kivLocalDay.h"

namespace {
bool isDate(double d) { return std::isfinite(d); }
}  // namespace

const kivCalendarDay* kivCalendar::dayFor(double date, const platform::DateComponents* components,
                                          kivCalendarDay* cacheDay) const {
    platform::DateComponents own;
    if (!components) {
        if (!isDate(date)) return nullptr;
        own = kivLocalDay::dayOf(date).components();
        components = &own;
    }
    if (complex_) {
        if (!cacheDay) {
            if (!ownScratch_) ownScratch_ = std::make_unique<kivCalendarDay>();
            cacheDay = ownScratch_.get();
        }
        bool first = true;
        for (const auto& part : *complex_) {
            kivCalendarDay partScratch;  // for a part that is composite itself
            const kivCalendarDay* d =
                part->calendar() ? part->calendar()->dayFor(date, components, &partScratch) : nullptr;
            if (first) {
                if (d)
                    cacheDay->copyFrom(*d);
                else
                    cacheDay->copyFrom(kivCalendarDay());
                first = false;
            } else {
                cacheDay->addDay(d, part->mode());
            }
        }
        if (first) cacheDay->copyFrom(kivCalendarDay());
        return cacheDay->isWorking() ? cacheDay : nullptr;
    }
    bool found = false;
    const kivCalendarDay* exceptional = kivCalendarException::dayFor(exceptions_, date, components, found);
    if (found) return exceptional;
    if (!components->weekday || *components->weekday < 1 || *components->weekday > 7) return nullptr;
    return weekDays_[static_cast<size_t>(*components->weekday - 1)].get();
}

const kivCalendarDay* kivCalendar::dayForLocal(const kivLocalDay& day, kivCalendarDay* scratch) const {
    platform::DateComponents c = day.components();
    return dayFor(day.midnight, &c, scratch);
}

const kivCalendarDay* kivCalendar::elapsedDayFor(const kivLocalDay& day, kivCalendarDay* scratch,
                                                 kivCalendarDay* shifted) const {
    const kivCalendarDay* d = dayForLocal(day, scratch);
    if (!d || !day.isClockChange()) return d;
    shifted->copyFrom(*d);
    for (auto& t : shifted->times()) {
        t.from = static_cast<int64_t>(day.elapsedFromWall(static_cast<double>(t.from)));
        t.to = static_cast<int64_t>(day.elapsedFromWall(static_cast<double>(t.to)));
    }
    return shifted;
}

double kivCalendar::workTimeIntervalFrom(std::optional<double> a, std::optional<double> b) const {
    if (!a || !b || !isDate(*a) || !isDate(*b)) return 0;
    if (workTimeOfWeek_ == 0 || *a == *b) return 0;
    double lo = std::min(*a, *b), hi = std::max(*a, *b);
    kivCalendarDay scratch, shifted;
    kivLocalDay day = kivLocalDay::dayOf(lo);
    const double lastMidnight = kivLocalDay::dayOf(hi).midnight;
    double offset = lo - day.midnight;
    double total = 0;
    for (;;) {
        double end = day.midnight == lastMidnight ? hi - day.midnight : day.length;
        if (const kivCalendarDay* d = elapsedDayFor(day, &scratch, &shifted))
            total += d->workTimeDurationFrom(offset, end);
        if (!(day.end() < hi)) break;
        day = kivLocalDay::next(day);
        offset = 0;
    }
    return *a > *b ? -total : total;
}

double kivCalendar::dateByAddingTo(double date, double workInterval) const {
    if (!isDate(date) || !std::isfinite(workInterval)) return date;
    if (workTimeOfWeek_ == 0) return workInterval <= 0 ? date : std::max(date, platform::Clock::now());
    if (workInterval == 0) return date;
    kivCalendarDay scratch, shifted;
    int idle = 0;
    if (workInterval > 0) {
        double w = workInterval;
        kivLocalDay day = kivLocalDay::dayOf(date);
        double offset = date - day.midnight;
        for (;;) {
            const kivCalendarDay* d = elapsedDayFor(day, &scratch, &shifted);
            double done = 0;
            if (d && d->isWorking()) {
                kivWorkPlacement p = d->addWorkTime(w, offset, day.length);
                done = p.done;
                w -= p.done;
                if (w <= 0) return day.midnight + p.at;
            }
            idle = done > 0 ? 0 : idle + 1;
            day = kivLocalDay::next(day);
            offset = 0;
            if (idle >= kMaxIdleDays) return day.midnight;
        }
    }
    double r = -workInterval;
    double cur = date;
    for (;;) {
        kivLocalDay day = kivLocalDay::dayOf(cur);
        double from;
        if (cur == day.midnight) {
            // At a midnight the work ends in the day before.
            day = kivLocalDay::previous(day);
            from = day.length;
        } else {
            from = cur - day.midnight;
        }
        const kivCalendarDay* d = elapsedDayFor(day, &scratch, &shifted);
        double done = 0;
        if (d && d->isWorking()) {
            kivWorkPlacement p = d->subWorkTime(r, from);
            done = p.done;
            r -= p.done;
            if (r <= 0) return day.midnight + p.at;
        }
        idle = done > 0 ? 0 : idle + 1;
        cur = day.midnight;
        if (idle >= kMaxIdleDays) return cur;
    }
}

std::optional<double> kivCalendar::validateAsStart(std::optional<double> date) const {
    if (!date) return std::nullopt;
    if (workTimeOfWeek_ == 0 || !isDate(*date)) return date;
    kivCalendarDay scratch, shifted;
    kivLocalDay day = kivLocalDay::dayOf(*date);
    double t = *date - day.midnight;
    for (int pass = 0;; ++pass) {
        if (const kivCalendarDay* d = elapsedDayFor(day, &scratch, &shifted)) {
            double s = d->startFor(t);
            if (s == t && pass == 0) return date;
            if (s != kivCalendarDay::kNoTime) return day.midnight + s;
        }
        day = kivLocalDay::next(day);
        t = 0;
        if (pass + 1 >= kMaxIdleDays) return day.midnight;
    }
}

std::optional<double> kivCalendar::validateAsEnd(std::optional<double> date) const {
    if (!date) return std::nullopt;
    if (workTimeOfWeek_ == 0 || !isDate(*date)) return date;
    kivCalendarDay scratch, shifted;
    kivLocalDay day = kivLocalDay::dayOf(*date);
    double t = std::floor(*date - day.midnight);
    for (int pass = 0;; ++pass) {
        if (const kivCalendarDay* d = elapsedDayFor(day, &scratch, &shifted)) {
            double e = d->endFor(t);
            if (e == t && pass == 0) return date;
            if (e != kivCalendarDay::kNoTime) return day.midnight + e;
        }
        day = kivLocalDay::previous(day);
        t = day.length;
        if (pass + 1 >= kMaxIdleDays) return day.end();
    }
}
