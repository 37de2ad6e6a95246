// What a merge pays to tell whether a losing state is kept already: the content of a shared
// diagram's tree (every stored value of every record), beside the signature every merge makes
// of the local state anyway. CPU time over 500 to 2,000 linked objects should grow linearly.
#include <benchmark/benchmark.h>

#include "bench/BenchStore.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "exchange/CloudDocumentStates.h"

namespace {

// A saved diagram of `count` tasks, each linked to the next.
std::shared_ptr<kivDiagramm> linkedTasks(int64_t count) {
    auto d = kivDiagramm::diagrammWithName(std::string("Plan"), platform::Rect{0, 0, 8000, 8000});
    std::shared_ptr<kivObject> previous;
    for (int64_t i = 0; i < count; ++i) {
        auto task = kivObject::kivObjectByType(ObjectTypeDataProcess);
        task->setName("Task " + std::to_string(i));
        task->setRect({40.0 + 200.0 * static_cast<double>(i % 40), 40.0 + 160.0 * static_cast<double>(i / 40), 150, 120});
        task->setCompleteBonus(i % 100);
        d->addObject(task);
        if (previous) d->addLink(kivLink::createWithFrom(previous, task));
        previous = task;
    }
    d->hierarchySave();
    return d;
}

void run(benchmark::State& state, std::string (*measure)(const std::shared_ptr<kivDiagramm>&)) {
    bench::Home home("plenvio-bench-cloud-content");
    auto store = bench::openStore();
    auto d = linkedTasks(state.range(0));
    for (auto _ : state) {
        const std::string made = measure(d);
        if (made.empty()) state.SkipWithError("nothing was made of the diagram");
        benchmark::DoNotOptimize(made);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CloudStateContent(benchmark::State& state) { run(state, &cloudstates::contentOf); }
void BM_CloudStateSignature(benchmark::State& state) { run(state, &cloudstates::signatureOf); }

BENCHMARK(BM_CloudStateContent)->Arg(500)->Arg(1000)->Arg(2000)->Complexity(benchmark::oN);
BENCHMARK(BM_CloudStateSignature)->Arg(500)->Arg(1000)->Arg(2000)->Complexity(benchmark::oN);

}  // namespace
