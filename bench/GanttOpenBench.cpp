// Opening the Gantt screen of the numbered grid of bench/NumberedGrid.h (1,000, 10,000 or
// 100,000 processes, two links each, every one with a plan and a real bar) on a 1024x768
// tablet screen: the screen made, laid out and drawn whole once. "cpu_ms" is CPU time.
// Target: linear in the objects (100,000 within 12x of 10,000).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "bench/NumberedGrid.h"
#include "bench/ScreenFrames.h"
#include "execution/kivTiming.h"
#include "gantt/kivGanttViewController.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Animations.h"

namespace {

using namespace platform;

constexpr double kOpenChartStart = 1.7e9;

void BM_GanttOpen(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    bench::Home home{"plenvio-gantt-open-bench"};
    auto store = bench::openStore();
    ui::Animations::setEnabled(false);
    ui::Device::setIdiom(ui::Idiom::Tablet);
    ui::Device::setScreenSize({1024, 768});
    std::vector<std::shared_ptr<kivObject>> objects;
    auto diagram = bench::buildNumberedGrid(n, objects);
    for (int i = 0; i < n; ++i) {
        const auto& o = objects[static_cast<size_t>(i)];
        const double start = kOpenChartStart + i * 3600.0;
        o->setPlanTiming(bench::timing(o, kivTiming::kPlan, start, start + 8 * 3600, 0));
        o->setRealTiming(bench::timing(o, kivTiming::kReal, start, start + 9 * 3600, 1));
    }
    double ms = 0;
    for (auto _ : state) {
        bench::ScreenFrames frames;
        ms += benchtime::cpuMsOf([&] {
            auto screen = kivRootViewController::initWithDiagramm<kivGanttViewController>(diagram);
            frames.show(screen);
        });
    }
    state.counters["cpu_ms"] = ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GanttOpen)->ArgNames({"objects"})->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
