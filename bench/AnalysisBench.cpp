// Project analysis of large diagrams, and why the chain search does not enumerate paths.
//
// BM_AnalyseLayeredDiagram: the whole analysis of a layered random diagram (10,000 objects
// in 100 layers of 100, 15,000 links: every object after the first layer has an input from
// the layer before, the rest are random links between neighbouring layers; 2% buffers).
//
// BM_AnalyseGrid: the whole analysis of the numbered grid of bench/NumberedGrid.h (1,000,
// 10,000, 100,000 and 200,000 processes of 1-8 hours, each linked to its right and lower
// neighbour). Target: as linear as its work, 100,000 within 12 times the 10,000. The records of
// 10,000 objects stay in the processor's cache and those of 100,000 do not, so that step also
// measures the cache (see BM_WalkMembers); from 100,000 to 200,000 both sizes wait for memory
// alike, and the step shows the growth of the work alone.
//
// BM_WalkMembers: one walk over the grid's members reading one field of each (the floor of any
// pass over a diagram's objects, see below), at 10,000, 100,000 and 200,000.
//
// BM_ChainSearch*: the critical-chain search on a wide diagram (layers of 4 objects, each
// linked to all 4 of the next) of 20, 40 and 80 objects, once by the fast search and once by
// plain enumeration of every simple path. The enumeration enters 4 (4^L - 1) / 3 objects
// for L layers: about 1,400 at 20 objects, 1.4 million at 40 and 1.5e12 at 80. It runs under
// a budget of 20 million steps; `full_enumeration_s` extrapolates what the unbounded search
// would have taken from the measured CPU time per step. No raw baseline: this is the
// system's own algorithm.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "bench/NumberedGrid.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivProcess.h"
#include "platform/foundation/time/Clock.h"
#include "scheduling/analysis/ChainGraphs.h"
#include "scheduling/kivTimeBuffer.h"

namespace {

constexpr double kStart = 1772442000;  // a Monday, 09:00 UTC
constexpr double kHour = 3600;
constexpr int kWideLayer = 4;
constexpr uint64_t kEnumerationBudget = 20'000'000;

std::shared_ptr<kivObject> place(const std::shared_ptr<kivDiagramm>& d, bool buffer, const std::string& name,
                                 int row, int column, double hours, double bufferHours) {
    const platform::Rect r{22 + column * 200.0, 62 + row * 150.0, 150, 100};
    std::shared_ptr<kivObject> o;
    if (buffer) {
        o = makeRecord<kivTimeBuffer>(name, r);
    } else {
        o = makeRecord<kivProcess>(name, r);
        o->setTimeUnitType(TimeUnitHour);
        o->setExpectedTimeDirect(hours * kHour);
        o->setPessimisticTimeDirect((hours + 2 * bufferHours) * kHour);
    }
    d->addObject(o, true);
    return o;
}

std::shared_ptr<kivDiagramm> layeredDiagram(int layers, int width, int links, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> hours(1, 8), share(0, 3), percent(0, 99), pick(0, width - 1);
    auto d = kivDiagramm::diagrammWithName("Layered", platform::Rect{0, 0, 200.0 * layers, 150.0 * width});
    std::vector<std::vector<std::shared_ptr<kivObject>>> grid(layers);
    for (int l = 0; l < layers; ++l) {
        for (int i = 0; i < width; ++i) {
            const bool buffer = l > 0 && percent(rng) < 2;
            grid[l].push_back(place(d, buffer, "L" + std::to_string(l) + "." + std::to_string(i), i, l, hours(rng),
                                    share(rng)));
        }
    }
    int made = 0;
    for (int l = 1; l < layers; ++l) {
        for (int i = 0; i < width; ++i, ++made) d->addLink(kivLink::createWithFrom(grid[l - 1][pick(rng)], grid[l][i]));
    }
    std::uniform_int_distribution<int> layer(1, layers - 1);
    for (; made < links; ++made) {
        const int l = layer(rng);
        d->addLink(kivLink::createWithFrom(grid[l - 1][pick(rng)], grid[l][pick(rng)]));
    }
    return d;
}

// The whole analysis of `d` once an iteration, CPU time; answers the mean. `chain` gets the
// critical chain's length, which must reach `shortest`.
double analysisMs(benchmark::State& state, const std::shared_ptr<kivDiagramm>& d, size_t shortest, size_t& chain) {
    double cpu = 0;
    for (auto _ : state) {
        cpu += benchtime::cpuMsOf([&] { d->tocAnalyseAsProject(); });
        state.PauseTiming();
        chain = d->tocFindCriticalPath().value_or(kivDiagramm::ObjectList{}).size();
        if (chain < shortest || d->isTOCNoETWarn()) state.SkipWithError("the analysis found no chain through the diagram");
        state.ResumeTiming();
    }
    return cpu / static_cast<double>(state.iterations());
}

void BM_AnalyseLayeredDiagram(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const int width = 100, layers = objects / width;
    const int links = objects * 3 / 2;
    bench::Home home("plenvio-analysis-bench");
    auto delegate = bench::openStore();
    platform::Clock::set(kStart);
    auto d = layeredDiagram(layers, width, links, 7);
    size_t chain = 0;
    const double perIteration = analysisMs(state, d, static_cast<size_t>(layers), chain);
    d.reset();
    kivDiagramm::releaseDiagramms();
    state.counters["objects"] = objects;
    state.counters["links"] = links;
    state.counters["chain"] = static_cast<double>(chain);
    state.counters["cpu_ms"] = perIteration;
}
BENCHMARK(BM_AnalyseLayeredDiagram)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AnalyseGrid(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    bench::Home home("plenvio-analysis-grid-bench");
    auto delegate = bench::openStore();
    platform::Clock::set(kStart);
    std::vector<std::shared_ptr<kivObject>> objects;
    auto d = bench::buildNumberedGrid(n, objects);
    for (size_t i = 0; i < objects.size(); ++i) {
        const double hours = 1 + static_cast<double>((i * 7) % 8);
        objects[i]->setTimeUnitType(TimeUnitHour);
        objects[i]->setExpectedTimeDirect(hours * kHour);
        objects[i]->setPessimisticTimeDirect((hours + 2) * kHour);
    }
    objects.clear();
    size_t chain = 0;
    const double perIteration = analysisMs(state, d, 1, chain);
    d.reset();
    kivDiagramm::releaseDiagramms();
    state.counters["objects"] = n;
    state.counters["chain"] = static_cast<double>(chain);
    state.counters["cpu_ms"] = perIteration;
}
BENCHMARK(BM_AnalyseGrid)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One walk over the members of the numbered grid that reads one field of each: what any pass
// of the analysis over a diagram's objects costs at least. Its growth from 10,000 to 100,000
// objects is the memory's alone (the records of the first fit in the processor's cache, those
// of the second do not), and bounds what the analysis's growth can come down to.
void BM_WalkMembers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    bench::Home home("plenvio-walk-bench");
    auto delegate = bench::openStore();
    std::vector<std::shared_ptr<kivObject>> objects;
    auto d = bench::buildNumberedGrid(n, objects);
    objects.clear();
    double cpu = 0;
    int64_t processes = 0;
    for (auto _ : state) {
        processes = 0;
        cpu += benchtime::cpuMsOf([&] {
            d->kivObjects().walk([&](kivObject& o) { processes += o.kivType() == ObjectTypeCommonProcess ? 1 : 0; });
        });
        if (processes != n) state.SkipWithError("the walk did not reach every process");
    }
    d.reset();
    kivDiagramm::releaseDiagramms();
    state.counters["objects"] = n;
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WalkMembers)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(20);

// Objects the plain enumeration enters from all starts of a wide diagram.
double enumerationSteps(int objects) {
    const int layers = objects / kWideLayer;
    return kWideLayer * (std::pow(kWideLayer, layers) - 1) / (kWideLayer - 1);
}

void chainSearch(benchmark::State& state, LongestChain::Search search) {
    const int objects = static_cast<int>(state.range(0));
    bench::Home home("plenvio-chain-bench");
    auto delegate = bench::openStore();
    auto d = kivDiagramm::diagrammWithName("Wide", platform::Rect{0, 0, 4000, 1000});
    std::vector<std::shared_ptr<kivObject>> previous;
    for (int l = 0; l < objects / kWideLayer; ++l) {
        std::vector<std::shared_ptr<kivObject>> layer;
        for (int i = 0; i < kWideLayer; ++i) {
            auto o = place(d, false, "W" + std::to_string(l) + "." + std::to_string(i), i, l, 1 + (l * 7 + i * 3) % 5, 1);
            for (const auto& p : previous) d->addLink(kivLink::createWithFrom(p, o));
            layer.push_back(o);
        }
        previous = std::move(layer);
    }
    const ChainGraph graph = forwardChainGraph(*d);
    double cpu = 0;
    uint64_t steps = 0;
    bool cut = false;
    for (auto _ : state) {
        LongestChain chain(graph.graph, search, kEnumerationBudget);
        cpu += benchtime::cpuMsOf([&] {
            for (int i = 0; i < kWideLayer; ++i) {
                std::vector<int> path;
                benchmark::DoNotOptimize(chain.extend(i, path));
            }
        });
        steps = chain.steps();
        cut = chain.exhausted();
    }
    d.reset();
    kivDiagramm::releaseDiagramms();
    const double perIteration = cpu / static_cast<double>(state.iterations());
    state.counters["objects"] = objects;
    state.counters["cpu_ms"] = perIteration;
    if (search == LongestChain::Search::Enumerate) {
        state.counters["steps"] = static_cast<double>(steps);
        state.counters["cut_by_budget"] = cut ? 1 : 0;
        const double perStep = steps ? perIteration / 1e3 / static_cast<double>(steps) : 0;
        state.counters["full_enumeration_s"] = perStep * enumerationSteps(objects);
    }
}

void BM_ChainSearchFast(benchmark::State& state) { chainSearch(state, LongestChain::Search::Fast); }
void BM_ChainSearchEnumeration(benchmark::State& state) { chainSearch(state, LongestChain::Search::Enumerate); }
BENCHMARK(BM_ChainSearchFast)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainSearchEnumeration)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
