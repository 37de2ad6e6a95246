// Formatting a currency amount through platform::NumberFormatter against raw ICU.
#include <benchmark/benchmark.h>

#include <memory>

#include <unicode/numfmt.h>

#include "platform/foundation/time/Locale.h"
#include "platform/foundation/time/NumberFormatter.h"

namespace {

void BM_NumberFormatterCurrency(benchmark::State& state) {
    platform::setCurrentLocaleIdentifier("en_US");
    // Built before the loop, so the timing covers formatting alone.
    platform::NumberFormatter f(platform::NumberStyle::Currency);
    f.setCurrencyCode("USD");
    double v = 1234.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.format(v));
        // A cent more each round (1234.50, 1234.51), so consecutive rounds format different
        // amounts.
        v += 0.01;
    }
}
BENCHMARK(BM_NumberFormatterCurrency);

void BM_NumberFormatterCurrencyRawIcu(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    // No currency code is set here: ICU takes US dollars from the region in en_US.
    std::unique_ptr<icu::NumberFormat> f(icu::NumberFormat::createInstance(icu::Locale("en_US"), UNUM_CURRENCY, status));
    double v = 1234.5;
    for (auto _ : state) {
        // ICU appends to both out and text, so each round needs fresh ones; the UTF-8 conversion
        // is timed too.
        icu::UnicodeString out;
        f->format(v, out);
        std::string text;
        out.toUTF8String(text);
        benchmark::DoNotOptimize(text);
        v += 0.01;
    }
}
BENCHMARK(BM_NumberFormatterCurrencyRawIcu);

}  // namespace
