// Calendar components and day arithmetic through platform::Calendar against the same
// work on a raw ICU calendar (the baseline: what the per-thread cache costs on top).
#include <benchmark/benchmark.h>

#include <memory>

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Locale.h"

namespace {

constexpr double kStart = 1797225773.0;

void BM_CalendarComponents(benchmark::State& state) {
    platform::setCurrentTimeZoneIdentifier("Europe/Berlin");
    const platform::Calendar cal = platform::Calendar::gregorian();
    const auto units = platform::CalendarUnit::Year | platform::CalendarUnit::Month | platform::CalendarUnit::Day |
                       platform::CalendarUnit::Weekday;
    double t = kStart;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cal.components(units, t));
        t += 3607.0;
    }
}
BENCHMARK(BM_CalendarComponents);

void BM_CalendarComponentsRawIcu(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> cal(
        icu::Calendar::createInstance(icu::TimeZone::createTimeZone("Europe/Berlin"), icu::Locale("en_US"), status));
    double t = kStart;
    for (auto _ : state) {
        cal->setTime(t * 1000.0, status);
        benchmark::DoNotOptimize(cal->get(UCAL_YEAR, status) + cal->get(UCAL_MONTH, status) +
                                 cal->get(UCAL_DATE, status) + cal->get(UCAL_DAY_OF_WEEK, status));
        t += 3607.0;
    }
}
BENCHMARK(BM_CalendarComponentsRawIcu);

void BM_CalendarStartOfNextDay(benchmark::State& state) {
    platform::setCurrentTimeZoneIdentifier("Europe/Berlin");
    const platform::Calendar cal = platform::Calendar::gregorian();
    double t = kStart;
    for (auto _ : state) {
        t = cal.startOfDay(*cal.dateByAdding(platform::CalendarUnit::Day, 1, t));
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_CalendarStartOfNextDay);

}  // namespace
