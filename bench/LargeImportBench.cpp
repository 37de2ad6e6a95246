// Imports of very large valid files into a new store: an exchange file with N links between
// the same two objects (N to 1,000,000), an exchange file with N objects in one diagram (to
// 1,000,000), and a diagram archive with N running objects in one diagram (to 100,000). Each
// reports the CPU milliseconds of the whole import (reading, merging, saving, the import
// folder's run checks), the microseconds per item, which stay flat while the import grows
// linearly, and whether it imported: a diagram past the import's object limit (10,000) is
// refused, and the time shown is that of the refusal. The files are made once per size,
// before the timing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>

#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "exchange/DiagramFile.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/common/LargeDocuments.h"

// Named for this file: the bench folder is compiled in unity batches.
namespace largeimportbench {

namespace fs = std::filesystem;

// The file of one size, made in a store of its own and kept beside the home.
fs::path fileFor(const std::string& name, const std::function<bool(const fs::path&)>& make) {
    const fs::path path = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    if (!fs::exists(path)) {
        bench::Home home("plenvio-large-make");
        auto store = bench::openStore();
        if (!make(path)) fs::remove(path);
    }
    return path;
}

void importEach(benchmark::State& state, const fs::path& path, double items) {
    if (!fs::exists(path)) {
        state.SkipWithError("the file could not be made");
        return;
    }
    double ms = 0;
    uint64_t id = 0;
    for (auto _ : state) {
        bench::Home home("plenvio-large-import");
        auto store = bench::openStore();
        ms += benchtime::cpuMsOf([&] {
            id = DiagramFile::importFile(path.string());
            // What the import left to the main loop (notices, checks) is part of it.
            platform::RunLoop::main().runUntilIdle();
        });
    }
    fs::remove(path);
    const double perRun = ms / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = perRun;
    state.counters["us_per_item"] = perRun * 1000.0 / items;
    // 0: refused (a diagram past the import's object limit), in the time shown.
    state.counters["imported"] = id != 0 ? 1 : 0;
}

void BM_ImportLinksBetweenTwoObjects(benchmark::State& state) {
    const int64_t n = state.range(0);
    const auto path = fileFor("links-" + std::to_string(n) + ".lnt",
                              [n](const fs::path& p) { return plenvio_test::writeLntFile(p, 2, n); });
    importEach(state, path, static_cast<double>(n));
}
BENCHMARK(BM_ImportLinksBetweenTwoObjects)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportObjectsInOneDiagram(benchmark::State& state) {
    const int64_t n = state.range(0);
    const auto path = fileFor("objects-" + std::to_string(n) + ".lnt",
                              [n](const fs::path& p) { return plenvio_test::writeLntFile(p, n, 0); });
    importEach(state, path, static_cast<double>(n));
}
BENCHMARK(BM_ImportObjectsInOneDiagram)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportRunningObjects(benchmark::State& state) {
    const int64_t n = state.range(0);
    const auto path = fileFor("running-" + std::to_string(n) + ".pvd",
                              [n](const fs::path& p) { return plenvio_test::writeRunningArchive(p, n); });
    importEach(state, path, static_cast<double>(n));
}
BENCHMARK(BM_ImportRunningObjects)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace largeimportbench
