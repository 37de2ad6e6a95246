/*
 * Finds the local day for an instant and steps to its neighbours, building days through the
 * calendar system and keeping them in a map per thread. Every lookup goes through cache(), which
 * first empties the map if the epoch or the locale generation has moved on. One thread cannot
 * reach another's map, so invalidate only raises the shared epoch and each thread notices at its
 * next lookup.
 */
#include "scheduling/calendars/LocalDay.h"

#include <atomic>
#include <cmath>
#include <map>

#include "platform/foundation/time/Locale.h"
#include "platform/foundation/runtime/Reset.h"
#include "scheduling/calendars/kivCalendar.h"

namespace {

// Starts above the 0 of a new DayCache, so a thread's first use always stamps its cache.
std::atomic<uint64_t> gEpoch{1};

struct DayCache {
    uint64_t epoch = 0;
    uint64_t localeGeneration = 0;
    std::map<double, LocalDay> days;  // by midnight
};

// Enough for a century of days; past it the cache starts again.
constexpr size_t kMaxCachedDays = 40000;

DayCache& cache() {
    static const bool registered = [] {
        platform::registerReset("LocalDay.cache", [] { LocalDay::invalidate(); });
        return true;
    }();
    (void)registered;
    thread_local DayCache c;
    uint64_t epoch = gEpoch.load(std::memory_order_acquire);
    uint64_t generation = platform::localeGeneration();
    if (c.epoch != epoch || c.localeGeneration != generation) {
        c.days.clear();
        c.epoch = epoch;
        c.localeGeneration = generation;
    }
    return c;
}

// Builds the day holding `instant` through the date system.
LocalDay makeDay(double instant) {
    platform::Calendar cal = kivCalendar::baseCalendar();
    LocalDay d;
    auto span = cal.dateInterval(platform::CalendarUnit::Day, instant);
    if (span && span->duration > 0) {
        d.midnight = span->start;
        d.length = span->duration;
    } else {
        // Without a usable interval the day falls back to 86400 s, aligned to the reference
        // instant and not to local midnight.
        d.midnight = std::floor(instant / 86400) * 86400;
        d.length = 86400;
    }
    auto c = cal.components(platform::CalendarUnit::Era | platform::CalendarUnit::Year |
                                platform::CalendarUnit::Month | platform::CalendarUnit::Day |
                                platform::CalendarUnit::Weekday,
                            d.midnight);
    d.era = c.era.value_or(0);
    d.year = c.year.value_or(0);
    d.month = c.month.value_or(0);
    d.day = c.day.value_or(0);
    d.weekday = c.weekday.value_or(0);
    d.shift = d.length - 86400;
    if (d.shift != 0) {
        // Find the instant of the clock change by bisection on the zone's offset.
        long before = platform::secondsFromGMT(d.midnight);
        double lo = d.midnight, hi = d.end() - 1;
        if (platform::secondsFromGMT(hi) == before) {
            d.shiftAt = 0;  // the change happened at the very start of the day
        } else {
            // Throughout the loop lo has the old offset and hi the new one, so hi ends as the
            // first second after the change.
            while (hi - lo > 1) {
                double mid = std::floor((lo + hi) / 2);
                if (platform::secondsFromGMT(mid) == before)
                    lo = mid;
                else
                    hi = mid;
            }
            d.shiftAt = hi - d.midnight;
        }
    }
    return d;
}

const LocalDay& remember(DayCache& c, const LocalDay& d) {
    // Emptying the map ends references handed out earlier; the callers return copies, so they are
    // unaffected.
    if (c.days.size() >= kMaxCachedDays) c.days.clear();
    return c.days.emplace(d.midnight, d).first->second;
}

}  // namespace

platform::DateComponents LocalDay::components() const {
    platform::DateComponents c;
    c.era = era;
    c.year = year;
    c.month = month;
    c.day = day;
    c.weekday = weekday;
    return c;
}

double LocalDay::elapsedFromWall(double wall) const {
    // If 02:00 jumps to 03:00, shiftAt is 7200 and shift is -3600: 02:30 (9000) maps to 7200, and
    // 04:00 (14400) to 10800.
    if (shift == 0 || wall <= shiftAt) return wall;
    if (shift < 0) return wall < shiftAt - shift ? shiftAt : wall + shift;
    return wall + shift;
}

LocalDay LocalDay::dayOf(double instant) {
    DayCache& c = cache();
    // The candidate is the last midnight not after the instant. Its end must be checked too,
    // because the cached days can have gaps.
    auto it = c.days.upper_bound(instant);
    if (it != c.days.begin()) {
        --it;
        if (instant < it->second.end()) return it->second;
    }
    return remember(c, makeDay(instant));
}

LocalDay LocalDay::next(const LocalDay& day) {
    DayCache& c = cache();
    auto it = c.days.find(day.end());
    if (it != c.days.end()) return it->second;
    return remember(c, makeDay(day.end()));
}

LocalDay LocalDay::previous(const LocalDay& day) {
    DayCache& c = cache();
    auto it = c.days.find(day.midnight);
    if (it != c.days.end() && it != c.days.begin()) {
        --it;
        // The preceding entry counts only if it ends exactly at this midnight; otherwise days
        // between them are not cached.
        if (it->second.end() == day.midnight) return it->second;
    }
    return dayOf(day.midnight - 1);
}

void LocalDay::invalidate() { gEpoch.fetch_add(1, std::memory_order_acq_rel); }
