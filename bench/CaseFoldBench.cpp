// Case-insensitive name lookups and searches over a diagram's worth of names, against ICU's own
// fold-and-compare as the baseline.
#include <benchmark/benchmark.h>

#include <unicode/unistr.h>

#include <string>
#include <vector>

#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Strings.h"

namespace {

// Four benchmarks time case-insensitive equality and substring search over the same 1,000 UTF-8
// names, once through the platform functions and once through ICU. Each builds its list before the
// timed loop, so formatting is not measured, and hands its hit count to DoNotOptimize so that the
// comparisons cannot be dropped as unused.
std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int i = 0; i < 1000; ++i)
        out.push_back(platform::format("%@ %i \u00DCbersicht Stra\u00DFe", i % 2 ? "Task" : "Schritt", i));
    return out;
}

}  // namespace

static void BM_CaseFold_EqualsOverNames(benchmark::State& state) {
    const auto all = names();
    for (auto _ : state) {
        int hits = 0;
        // Full case folding turns ß into ss, so under it one name matches: i = 999 is odd and
        // gives "Task 999 Übersicht Straße".
        for (const auto& n : all) hits += platform::equalsIgnoringCase(n, "TASK 999 \u00FCBERSICHT STRASSE");
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_CaseFold_EqualsOverNames);

static void BM_CaseFold_EqualsOverNames_ICU(benchmark::State& state) {
    const auto all = names();
    for (auto _ : state) {
        int hits = 0;
        icu::UnicodeString key = icu::UnicodeString::fromUTF8("TASK 999 \u00FCBERSICHT STRASSE");
        // Folded once per iteration, not per name. Both sides need folding, since == compares the
        // stored text exactly.
        key.foldCase();
        for (const auto& n : all) hits += icu::UnicodeString::fromUTF8(n).foldCase() == key;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_CaseFold_EqualsOverNames_ICU);

static void BM_CaseFold_SearchOverNames(benchmark::State& state) {
    const auto all = names();
    for (auto _ : state) {
        int hits = 0;
        for (const auto& n : all) hits += platform::containsIgnoringCase(n, "STRASSE");
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_CaseFold_SearchOverNames);

static void BM_CaseFold_SearchOverNames_ICU(benchmark::State& state) {
    const auto all = names();
    for (auto _ : state) {
        int hits = 0;
        icu::UnicodeString key = icu::UnicodeString::fromUTF8("STRASSE");
        key.foldCase();
        // indexOf gives -1 when the key is absent; position 0 is still a hit. Straße folds to
        // strasse, so all 1,000 names count.
        for (const auto& n : all) hits += icu::UnicodeString::fromUTF8(n).foldCase().indexOf(key) >= 0;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_CaseFold_SearchOverNames_ICU);
