// One wave through a finished run: a start object fans out into parallel branches of ten
// processes each (1,000 objects in 100 branches, 10,000 in 1,000), all done in the real
// mode. Moving the start object's end sends a single wave that moves every run behind it;
// iterations alternate between two ends, so each one moves all of them. Reported per object
// from process CPU time; there is no raw baseline for the engine's own logic.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTiming.h"
#include "objects/kivProcess.h"
#include "platform/foundation/time/Clock.h"

namespace {

constexpr int kBranchLength = 10;
constexpr double kStart = 1772442000;  // a Monday, 09:00 UTC
constexpr double kStep = 60;

struct Fan {
    std::shared_ptr<kivDiagramm> diagram;
    std::shared_ptr<kivObject> first;
    std::vector<std::shared_ptr<kivObject>> lasts;  // the end of every branch
};

// A done run of one step, `index` steps after the start.
void finish(const std::shared_ptr<kivObject>& o, int index) {
    auto t = kivTiming::newTimingFor(o);
    t->setMode(kivTiming::kReal);
    t->setStart(kStart + kStep * index);
    t->setEnd(kStart + kStep * (index + 1));
    t->setProgress(1.0f);
    o->addTiming(t);
}

Fan buildFan(int branches) {
    Fan f;
    f.diagram = kivDiagramm::diagrammWithName("Fan", platform::Rect{0, 0, 200.0 * kBranchLength, 200.0 * branches});
    auto place = [&](const std::string& name, int row, int column) {
        auto o = makeRecord<kivProcess>(name, platform::Rect{22 + column * 200.0, 62 + row * 200.0, 150, 100});
        f.diagram->addObject(o, true);
        return o;
    };
    f.first = place("Start", 0, 0);
    finish(f.first, 0);
    for (int b = 0; b < branches; ++b) {
        auto previous = f.first;
        for (int i = 1; i <= kBranchLength; ++i) {
            auto o = place("B" + std::to_string(b) + "." + std::to_string(i), b, i);
            f.diagram->addLink(kivLink::createWithFrom(previous, o));
            finish(o, i);
            previous = o;
        }
        f.lasts.push_back(previous);
    }
    return f;
}

void BM_WaveThroughParallelBranches(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const int branches = objects / kBranchLength;
    bench::Home home("plenvio-wave-bench");
    auto delegate = bench::openStore();
    platform::Clock::set(kStart + 86400);
    Fan f = buildFan(branches);
    double cpu = 0;
    int64_t turn = 0;
    for (auto _ : state) {
        const double shift = (turn++ % 2 == 0) ? kStep : 0;
        cpu += benchtime::cpuMsOf([&] { f.first->setEndDate(kStart + kStep + shift, kivTiming::kReal, std::nullopt); });
        state.PauseTiming();
        const auto& end = f.lasts.back()->realTiming()->end();
        if (!end || *end != kStart + kStep * (kBranchLength + 1) + shift) state.SkipWithError("the wave did not arrive");
        state.ResumeTiming();
    }
    f = Fan{};
    kivDiagramm::releaseDiagramms();
    const double perIteration = cpu / static_cast<double>(state.iterations());
    state.counters["objects"] = 1 + branches * kBranchLength;
    state.counters["branches"] = branches;
    state.counters["cpu_ms"] = perIteration;
    state.counters["cpu_us_per_object"] = perIteration * 1e3 / (1 + branches * kBranchLength);
}
BENCHMARK(BM_WaveThroughParallelBranches)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
