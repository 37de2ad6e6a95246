// Working-time arithmetic on a calendar with 50 exceptions (one-day, period and annual, some
// with working times) in Europe/Berlin: adding 2,000 working hours (about a year of days)
// and measuring a year of working time. The cold runs drop the per-thread day cache before
// every call, so each day is split by ICU again: that is the baseline the cache saves. The raw
// walk adds the same 2,000 hours over a plain array of the same days' working intervals, made
// beforehand: the cost of the walk itself, without looking any day up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/CpuTime.h"

#include "platform/foundation/time/Calendar.h"
#include "platform/foundation/time/Locale.h"
#include "scheduling/calendars/kivCalendar.h"
#include "scheduling/calendars/LocalDay.h"

namespace {

double localDate(long y, long m, long d, long h = 0) {
    platform::DateComponents c;
    c.year = y;
    c.month = m;
    c.day = d;
    c.hour = h;
    return platform::Calendar::gregorian().date(c).value();
}

std::shared_ptr<kivCalendar> calendarWith50Exceptions() {
    auto c = kivCalendar::create();
    auto halfDay = std::make_shared<kivCalendarDay>();
    halfDay->insertTime({9 * 3600, 13 * 3600, 100});
    for (int i = 0; i < 20; ++i) {  // single days off through 2026 and 2027
        auto e = std::make_shared<kivCalendarException>();
        e->setType(kivCalendarException::kOneDay);
        e->setFrom(localDate(2026 + i / 10, 1 + (i % 10), 10 + i % 7));
        c->exceptions().push_back(e);
    }
    for (int i = 0; i < 10; ++i) {  // week-long periods, every other one with half days
        auto e = std::make_shared<kivCalendarException>();
        e->setType(kivCalendarException::kPeriod);
        e->setFrom(localDate(2026 + i / 5, 2 + 2 * (i % 5), 1));
        e->setTo(localDate(2026 + i / 5, 2 + 2 * (i % 5), 8));
        if (i % 2) e->setDayTimes(halfDay->copy());
        c->exceptions().push_back(e);
    }
    for (int i = 0; i < 20; ++i) {  // annual dates, some working
        auto e = kivCalendarException::annualExceptionWithMonth(1 + i % 12, 1 + (i * 7) % 28);
        if (i % 4 == 0) e->setDayTimes(halfDay->copy());
        c->exceptions().push_back(e);
    }
    return c;
}

void useBerlin() { platform::setCurrentTimeZoneIdentifier("Europe/Berlin"); }

void BM_CalendarAdd2000Hours(benchmark::State& state) {
    useBerlin();
    auto c = calendarWith50Exceptions();
    const double from = localDate(2026, 1, 5, 10);
    for (auto _ : state) benchmark::DoNotOptimize(c->dateByAddingTo(from, 2000 * 3600.0));
}
BENCHMARK(BM_CalendarAdd2000Hours)->Unit(benchmark::kMicrosecond);

// One local day of the raw walk: its midnight and working intervals in elapsed seconds.
struct RawInterval {
    double from, to, performance;
};
struct RawDay {
    double midnight;
    std::vector<RawInterval> work;
};

// The days the calendar gives from `from` on, looked up as its own walk looks them up.
std::vector<RawDay> rawDays(const kivCalendar& c, double from, int count) {
    std::vector<RawDay> days;
    days.reserve(static_cast<size_t>(count));
    LocalDay day = LocalDay::dayOf(from);
    double probe = from;
    for (int i = 0; i < count; ++i) {
        RawDay raw{day.midnight, {}};
        const kivCalendarDay* d = c.dayFor(probe, nullptr, nullptr);
        if (d && d->isWorking()) {
            for (const auto& t : d->times())
                raw.work.push_back({day.elapsedFromWall(static_cast<double>(t.from)),
                                    day.elapsedFromWall(static_cast<double>(t.to)), t.performance});
        }
        days.push_back(std::move(raw));
        day = LocalDay::next(day);
        probe = day.midnight;
    }
    return days;
}

// The same placing of work as the calendar's walk, over the array.
double rawAdd(const std::vector<RawDay>& days, double from, double w) {
    double offset = from - days.front().midnight;
    for (const auto& d : days) {
        for (const auto& i : d.work) {
            if (i.to <= offset) continue;
            const double s = i.from > offset ? i.from : std::trunc(offset);
            const double need = w * 100 / i.performance + s;
            if (need <= i.to) return d.midnight + need;
            w -= (i.to - s) * i.performance / 100;
        }
        offset = 0;
    }
    return NAN;
}

// The calendar's walk against the raw walk, both in CPU time; "ratio" is calendar / raw.
void BM_CalendarAdd2000HoursVsRaw(benchmark::State& state) {
    useBerlin();
    auto c = calendarWith50Exceptions();
    const double from = localDate(2026, 1, 5, 10);
    const auto days = rawDays(*c, from, 800);
    if (std::abs(rawAdd(days, from, 2000 * 3600.0) - c->dateByAddingTo(from, 2000 * 3600.0)) > 1e-6)
        state.SkipWithError("the raw walk does not reach the calendar's date");
    constexpr int kRounds = 200;
    double calendarMs = 0, rawMs = 0;
    for (auto _ : state) {
        calendarMs += benchtime::cpuMsOf([&] {
            for (int i = 0; i < kRounds; ++i) benchmark::DoNotOptimize(c->dateByAddingTo(from, 2000 * 3600.0));
        });
        rawMs += benchtime::cpuMsOf([&] {
            for (int i = 0; i < kRounds; ++i) benchmark::DoNotOptimize(rawAdd(days, from, 2000 * 3600.0));
        });
    }
    const double calls = static_cast<double>(state.iterations()) * kRounds;
    state.counters["cpu_us"] = calendarMs * 1000 / calls;
    state.counters["raw_cpu_us"] = rawMs * 1000 / calls;
    state.counters["ratio"] = rawMs > 0 ? calendarMs / rawMs : 0;
}
BENCHMARK(BM_CalendarAdd2000HoursVsRaw)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CalendarSubtract2000Hours(benchmark::State& state) {
    useBerlin();
    auto c = calendarWith50Exceptions();
    const double from = localDate(2027, 6, 30, 10);
    for (auto _ : state) benchmark::DoNotOptimize(c->dateByAddingTo(from, -2000 * 3600.0));
}
BENCHMARK(BM_CalendarSubtract2000Hours)->Unit(benchmark::kMicrosecond);

void BM_CalendarMeasureYear(benchmark::State& state) {
    useBerlin();
    auto c = calendarWith50Exceptions();
    const double from = localDate(2026, 1, 1), to = localDate(2027, 1, 1);
    for (auto _ : state) benchmark::DoNotOptimize(c->workTimeIntervalFrom(from, to));
}
BENCHMARK(BM_CalendarMeasureYear)->Unit(benchmark::kMicrosecond);

void BM_CalendarAdd2000HoursCold(benchmark::State& state) {
    useBerlin();
    auto c = calendarWith50Exceptions();
    const double from = localDate(2026, 1, 5, 10);
    for (auto _ : state) {
        LocalDay::invalidate();
        benchmark::DoNotOptimize(c->dateByAddingTo(from, 2000 * 3600.0));
    }
}
BENCHMARK(BM_CalendarAdd2000HoursCold)->Unit(benchmark::kMicrosecond);

void BM_CalendarMeasureYearCold(benchmark::State& state) {
    useBerlin();
    auto c = calendarWith50Exceptions();
    const double from = localDate(2026, 1, 1), to = localDate(2027, 1, 1);
    for (auto _ : state) {
        LocalDay::invalidate();
        benchmark::DoNotOptimize(c->workTimeIntervalFrom(from, to));
    }
}
BENCHMARK(BM_CalendarMeasureYearCold)->Unit(benchmark::kMicrosecond);

}  // namespace
