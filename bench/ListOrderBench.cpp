// The list order of a diagram of 1,000 objects on a chain of links, a fifth of them numbered:
// building the order afresh (the cache dropped each time), the kept order, the proposed
// number for a place and a new object numbered on the way in.
#include <benchmark/benchmark.h>

#include <random>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "platform/foundation/runtime/Reset.h"

namespace {

constexpr int kListObjects = 1000;

std::shared_ptr<kivDiagramm> makeNumberedDiagram() {
    auto d = kivDiagramm::diagrammWithName(std::string("Order"), platform::Rect{0, 0, 20000, 20000});
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pos(0, 180);
    std::shared_ptr<kivObject> previous;
    for (int i = 0; i < kListObjects; ++i) {
        auto o = kivObject::kivObjectByType(100);
        o->setRect(platform::Rect{12.0 + 100 * pos(rng), 22.0 + 100 * pos(rng), 130, 90});
        if (i % 5 == 0) o->setListOrderDirect(i / 5 + 1);
        d->addObject(o, true);
        if (previous) d->addLink(kivLink::createWithFrom(previous, o));
        previous = o;
    }
    return d;
}

void BM_SortedObjectsBuilt(benchmark::State& state) {
    auto d = makeNumberedDiagram();
    for (auto _ : state) {
        d->setSortedObjects(std::nullopt);
        benchmark::DoNotOptimize(d->sortedObjects().data());
    }
    platform::resetProcessState();
}
BENCHMARK(BM_SortedObjectsBuilt)->Unit(benchmark::kMicrosecond);

void BM_SortedObjectsKept(benchmark::State& state) {
    auto d = makeNumberedDiagram();
    d->sortedObjects();
    for (auto _ : state) benchmark::DoNotOptimize(d->sortedObjects().data());
    platform::resetProcessState();
}
BENCHMARK(BM_SortedObjectsKept)->Unit(benchmark::kNanosecond);

void BM_BestListOrderForRect(benchmark::State& state) {
    auto d = makeNumberedDiagram();
    for (auto _ : state) benchmark::DoNotOptimize(d->bestListOrderForRect({9000, 9000, 130, 90}));
    platform::resetProcessState();
}
BENCHMARK(BM_BestListOrderForRect)->Unit(benchmark::kMicrosecond);

// Adding, numbering (a taken number shifts the others) and taking the object out again.
void BM_AddNewObjectNumbered(benchmark::State& state) {
    auto d = makeNumberedDiagram();
    for (auto _ : state) {
        auto o = kivObject::kivObjectByType(100);
        o->setRect(platform::Rect{9000, 9000, 130, 90});
        d->addNewObject(o);
        benchmark::DoNotOptimize(o->listOrder());
        state.PauseTiming();
        d->removeObject(o);
        state.ResumeTiming();
    }
    platform::resetProcessState();
}
BENCHMARK(BM_AddNewObjectNumbered)->Unit(benchmark::kMicrosecond);

}  // namespace
