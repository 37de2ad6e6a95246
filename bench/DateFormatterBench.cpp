// Formatting a date through platform::DateFormatter against a raw ICU formatter.
#include <benchmark/benchmark.h>

#include <memory>

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "platform/foundation/time/DateFormatter.h"
#include "platform/foundation/time/Locale.h"

namespace {

// Formats a moving time in three timed loops: with one formatter kept for the loop, with one made
// by withPattern on each pass, and with an ICU formatter called directly, its UTF-8 conversion
// included. Each loop starts from kStart and adds 61 seconds per pass, more than a minute, so a
// text that shows minutes differs from the one before.
constexpr double kStart = 1797225773.0;

void BM_DateFormatterShortStyles(benchmark::State& state) {
    platform::setCurrentLocaleIdentifier("en_US");
    const platform::DateFormatter f(platform::DateStyle::Short, platform::DateStyle::Short);
    double t = kStart;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.format(t));
        t += 61.0;
    }
}
BENCHMARK(BM_DateFormatterShortStyles);

// Code that makes a formatter for each call still reuses this thread's ICU object.
void BM_DateFormatterMadePerCall(benchmark::State& state) {
    platform::setCurrentLocaleIdentifier("en_US");
    double t = kStart;
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::DateFormatter::withPattern("d MMM yyyy HH:mm").format(t));
        t += 61.0;
    }
}
BENCHMARK(BM_DateFormatterMadePerCall);

void BM_DateFormatterShortStylesRawIcu(benchmark::State& state) {
    std::unique_ptr<icu::DateFormat> f(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kShort, icu::Locale("en_US")));
    // The formatter takes ownership of the zone, so nothing here deletes it.
    f->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    double t = kStart;
    for (auto _ : state) {
        icu::UnicodeString out;
        // ICU counts dates in milliseconds, the loop in seconds.
        f->format(t * 1000.0, out);
        std::string text;
        out.toUTF8String(text);
        benchmark::DoNotOptimize(text);
        t += 61.0;
    }
}
BENCHMARK(BM_DateFormatterShortStylesRawIcu);

}  // namespace
