// Working-time arithmetic on a calendar with 50 exceptions (one-day, period and annual, some
// with working times) in Europe/Berlin: adding 2,000 working hours (about a year of days)
// and measuring a year of working time. The cold runs drop the per-thread day cache before
// every call, so each day is split by ICU again: that is the baseline the cache saves.
#include <benchmark/benchmark.h>

#include <memory>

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
