// Case-insensitive "contains" through platform::Regex (UTF-8 text, per-thread matcher)
// against raw uregex on UTF-16 text; and one search over a long text, to show how far an
// ordinary search stays below the default time limit.
#include <benchmark/benchmark.h>

#include <string>

#include <unicode/uregex.h>
#include <unicode/unistr.h>

#include "platform/foundation/text/Regex.h"

namespace {

const std::string kName = "Quarterly planning review for the north-east sales region, phase 2";

void BM_RegexContainsName(benchmark::State& state) {
    platform::RegexOptions options;
    options.caseInsensitive = true;
    const auto re = platform::Regex::make("SALES\\s+REGION", options);
    for (auto _ : state) benchmark::DoNotOptimize(re->contains(kName));
}
BENCHMARK(BM_RegexContainsName);

void BM_RegexContainsNameRawIcu(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError error;
    URegularExpression* re = uregex_openC("SALES\\s+REGION", UREGEX_CASE_INSENSITIVE, &error, &status);
    for (auto _ : state) {
        const icu::UnicodeString text = icu::UnicodeString::fromUTF8(kName);
        uregex_setText(re, text.getBuffer(), text.length(), &status);
        benchmark::DoNotOptimize(uregex_find(re, 0, &status));
    }
    uregex_close(re);
}
BENCHMARK(BM_RegexContainsNameRawIcu);

// A megabyte without a match: the whole text is scanned within one search.
void BM_RegexContainsMegabyteNoMatch(benchmark::State& state) {
    std::string text;
    while (text.size() < (1u << 20)) text += kName + "\n";
    platform::RegexOptions options;
    options.caseInsensitive = true;
    const auto re = platform::Regex::make("\\bplan\\w*\\s+\\d{4}", options);
    platform::RegexStatus status = platform::RegexStatus::Ok;
    for (auto _ : state) benchmark::DoNotOptimize(re->contains(text, &status));
    if (status != platform::RegexStatus::Ok) state.SkipWithError("an ordinary search hit the time limit");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RegexContainsMegabyteNoMatch);

}  // namespace
