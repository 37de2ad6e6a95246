// Objects from pasted text: a list of 100, 1,000 and 3,000 names packed into a block. Each
// step reports CPU milliseconds and CPU microseconds per object ("us_per_object"); the free
// place search looks only at the members near each candidate, so the cost per object grows
// with the block's size, not with its square.
#include <benchmark/benchmark.h>

#include "bench/CpuTime.h"
#include "core/kivObjectSet.h"
#include "platform/foundation/runtime/Reset.h"

namespace {

void BM_SetFromTextNames(benchmark::State& state) {
    const int64_t n = state.range(0);
    std::string text;
    for (int64_t i = 0; i < n; ++i) text += "Task " + std::to_string(i) + "\n";
    double ms = 0;
    for (auto _ : state) {
        std::shared_ptr<kivObjectSet> set;
        ms += benchtime::cpuMsOf([&] { set = kivObjectSet::setFromText(text, kivObjectSet::TextLayoutNames); });
        benchmark::DoNotOptimize(set);
        set.reset();
        platform::resetProcessState();
    }
    const double perRun = ms / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = perRun;
    state.counters["us_per_object"] = perRun * 1000.0 / static_cast<double>(n);
}
BENCHMARK(BM_SetFromTextNames)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
