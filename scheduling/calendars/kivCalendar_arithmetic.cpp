// Working-time arithmetic: the day that applies to a date, measuring working time between
// two dates, adding working time to a date and moving a date onto working time.
//
// Walks go by local day (LocalDay). Each day is looked up at a probe instant within the
// walk's span: the walk's own date on its first day, the day's midnight on later days going
// forwards, the last second of the day going backwards. On a clock-change day the day's
// wall-clock interval times are moved to elapsed seconds after midnight first, so the
// arithmetic inside a day always works in elapsed seconds. A walk that meets kMaxIdleDays
// days in a row without working time gives up and answers the date it reached.
#include <cmath>
#include <limits>

#include "platform/foundation/time/Clock.h"
#include "scheduling/calendars/kivCalendar.h"
#include "scheduling/calendars/ExceptionScan.h"
#include "scheduling/calendars/LocalDay.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool isDate(double d) { return std::isfinite(d); }

// A calendar prepared for one walk over [lo, hi]: its exceptions scanned for the span and,
// for a composite calendar, its parts prepared the same way.
class DayLookup {
public:
    DayLookup(const kivCalendar& calendar, double lo, double hi)
        : calendar_(calendar), scan_(calendar.exceptions(), lo, hi) {
        if (calendar.complex())
            for (const auto& part : *calendar.complex())
                parts_.push_back(part->calendar() ? std::make_unique<DayLookup>(*part->calendar(), lo, hi) : nullptr);
    }

    // The day (with wall-clock times) of a local day, probed at an instant of that day.
    const kivCalendarDay* dayFor(double probe, const LocalDay& day) {
        if (const auto& complex = calendar_.complex()) {
            for (size_t i = 0; i < parts_.size(); ++i) {
                const kivCalendarDay* d = parts_[i] ? parts_[i]->dayFor(probe, day) : nullptr;
                if (i == 0)
                    scratch_.copyFrom(d ? *d : kivCalendarDay());
                else
                    scratch_.addDay(d, (*complex)[i]->mode());
            }
            if (parts_.empty()) scratch_.copyFrom(kivCalendarDay());
            return scratch_.isWorking() ? &scratch_ : nullptr;
        }
        bool found = false;
        const kivCalendarDay* exceptional = scan_.dayFor(probe, day.month, day.day, found);
        if (found) return exceptional;
        if (day.weekday < 1 || day.weekday > 7) return nullptr;
        return calendar_.weekDays()[static_cast<size_t>(day.weekday - 1)].get();
    }

    // The same with times in elapsed seconds after midnight.
    const kivCalendarDay* elapsedDayFor(double probe, const LocalDay& day) {
        const kivCalendarDay* d = dayFor(probe, day);
        if (!d || !day.isClockChange()) return d;
        shifted_.copyFrom(*d);
        for (auto& t : shifted_.times()) {
            t.from = static_cast<int64_t>(day.elapsedFromWall(static_cast<double>(t.from)));
            t.to = static_cast<int64_t>(day.elapsedFromWall(static_cast<double>(t.to)));
        }
        return &shifted_;
    }

private:
    const kivCalendar& calendar_;
    ExceptionScan scan_;
    std::vector<std::unique_ptr<DayLookup>> parts_;
    kivCalendarDay scratch_, shifted_;
};

}  // namespace

const kivCalendarDay* kivCalendar::dayFor(double date, const platform::DateComponents* components,
                                          kivCalendarDay* cacheDay) const {
    platform::DateComponents own;
    if (!components) {
        if (!isDate(date)) return nullptr;
        own = LocalDay::dayOf(date).components();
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
            if (first)
                cacheDay->copyFrom(d ? *d : kivCalendarDay());
            else
                cacheDay->addDay(d, part->mode());
            first = false;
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

double kivCalendar::workTimeIntervalFrom(std::optional<double> a, std::optional<double> b) const {
    if (!a || !b || !isDate(*a) || !isDate(*b)) return 0;
    if (workTimeOfWeek_ == 0 || *a == *b) return 0;
    double lo = std::min(*a, *b), hi = std::max(*a, *b);
    DayLookup lookup(*this, lo, hi);
    LocalDay day = LocalDay::dayOf(lo);
    const double lastMidnight = LocalDay::dayOf(hi).midnight;
    double probe = lo;
    double total = 0;
    for (;;) {
        double offset = probe - day.midnight;
        double end = day.midnight == lastMidnight ? hi - day.midnight : day.length;
        if (const kivCalendarDay* d = lookup.elapsedDayFor(probe, day)) total += d->workTimeDurationFrom(offset, end);
        if (!(day.end() < hi)) break;
        day = LocalDay::next(day);
        probe = day.midnight;
    }
    return *a > *b ? -total : total;
}

double kivCalendar::dateByAddingTo(double date, double workInterval) const {
    if (!isDate(date) || !std::isfinite(workInterval)) return date;
    if (workTimeOfWeek_ == 0) return workInterval <= 0 ? date : std::max(date, platform::Clock::now());
    if (workInterval == 0) return date;
    int idle = 0;
    if (workInterval > 0) {
        DayLookup lookup(*this, date, kInfinity);
        double w = workInterval;
        LocalDay day = LocalDay::dayOf(date);
        double probe = date;
        for (;;) {
            const kivCalendarDay* d = lookup.elapsedDayFor(probe, day);
            double done = 0;
            if (d && d->isWorking()) {
                WorkPlacement p = d->addWorkTime(w, probe - day.midnight, day.length);
                done = p.done;
                w -= p.done;
                if (w <= 0) return day.midnight + p.at;
            }
            idle = done > 0 ? 0 : idle + 1;
            day = LocalDay::next(day);
            probe = day.midnight;
            if (idle >= kMaxIdleDays) return day.midnight;
        }
    }
    DayLookup lookup(*this, -kInfinity, date);
    double r = -workInterval;
    LocalDay day = LocalDay::dayOf(date);
    double from = date - day.midnight, probe = date;
    if (date == day.midnight) {
        // At a midnight the work ends in the day before, looked up at its last second.
        day = LocalDay::previous(day);
        from = day.length;
        probe = date - 1;
    }
    for (;;) {
        const kivCalendarDay* d = lookup.elapsedDayFor(probe, day);
        double done = 0;
        if (d && d->isWorking()) {
            WorkPlacement p = d->subWorkTime(r, from);
            done = p.done;
            r -= p.done;
            if (r <= 0) return day.midnight + p.at;
        }
        idle = done > 0 ? 0 : idle + 1;
        const double midnight = day.midnight;
        if (idle >= kMaxIdleDays) return midnight;
        day = LocalDay::previous(day);
        from = day.length;
        probe = midnight - 1;
    }
}

std::optional<double> kivCalendar::validateAsStart(std::optional<double> date) const {
    if (!date) return std::nullopt;
    if (workTimeOfWeek_ == 0 || !isDate(*date)) return date;
    DayLookup lookup(*this, *date, kInfinity);
    LocalDay day = LocalDay::dayOf(*date);
    double probe = *date;
    for (int pass = 0;; ++pass) {
        double t = probe - day.midnight;
        if (const kivCalendarDay* d = lookup.elapsedDayFor(probe, day)) {
            double s = d->startFor(t);
            if (s == t && pass == 0) return date;
            if (s != kivCalendarDay::kNoTime) return day.midnight + s;
        }
        day = LocalDay::next(day);
        probe = day.midnight;
        if (pass + 1 >= kMaxIdleDays) return day.midnight;
    }
}

std::optional<double> kivCalendar::validateAsEnd(std::optional<double> date) const {
    if (!date) return std::nullopt;
    if (workTimeOfWeek_ == 0 || !isDate(*date)) return date;
    DayLookup lookup(*this, -kInfinity, *date);
    LocalDay day = LocalDay::dayOf(*date);
    double probe = *date;
    double t = std::floor(*date - day.midnight);
    for (int pass = 0;; ++pass) {
        if (const kivCalendarDay* d = lookup.elapsedDayFor(probe, day)) {
            double e = d->endFor(t);
            if (e == t && pass == 0) return date;
            if (e != kivCalendarDay::kNoTime) return day.midnight + e;
        }
        day = LocalDay::previous(day);
        probe = day.midnight;
        t = day.length;
        if (pass + 1 >= kMaxIdleDays) return day.end();
    }
}
