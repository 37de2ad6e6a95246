// The material roll-up of a drill-down chain 1,000 and 10,000 levels deep: each iteration adds
// a usage at the bottom and reads the top object's usages, which rolls every level up in turn.
// Reported as process CPU time per iteration; every level's roll-up marks the levels above it,
// so marking that climbed to the top each time would make the chain quadratic.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "core/kivDiagramm.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "core/kivObject.h"

namespace {

struct DrillChain {
    std::shared_ptr<kivDiagramm> root;
    std::vector<std::shared_ptr<kivObject>> levels;

    explicit DrillChain(int depth) {
        root = kivDiagramm::diagrammWithName(std::string("Top"), platform::Rect{0, 0, 1024, 954});
        levels.reserve(depth);
        auto at = root;
        for (int i = 0; i < depth; ++i) {
            auto o = kivObject::kivObjectByType(ObjectTypeCommonProcess);
            o->setName(std::string("L"));
            o->setRect(platform::Rect{42, 72, 130, 90});
            at->addObject(o, true);
            levels.push_back(o);
            auto d = kivDiagramm::diagrammWithName(std::string("L"), platform::Rect{0, 0, 1024, 954});
            o->setDrillDown(d);
            d->setParent(o);
            at = d;
        }
    }
    // Taken apart from the bottom, so dropping it recurses nowhere.
    ~DrillChain() {
        for (auto it = levels.rbegin(); it != levels.rend(); ++it) (*it)->setDrillDown(nullptr);
    }
};

void BM_RollUpDrillChain(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    bench::Home home("plenvio-rollup-bench");
    auto delegate = bench::openStore();
    auto flour = kivMaterialResource::create();
    flour->setName(std::string("Flour"));
    kivMaterialResource::addMtResource(flour);
    double cpu = 0;
    int64_t added = 0;
    {
        DrillChain chain(depth);
        for (auto _ : state) {
            cpu += benchtime::cpuMsOf([&] {
                auto u = kivMaterialUsage::create();
                u->setResource(flour);
                u->setFloatParm(2);
                chain.levels.back()->addMaterialUsage(u);
                chain.levels.front()->materialUsages();
            });
            ++added;
            state.PauseTiming();
            const auto& list = chain.levels.front()->materialUsages();
            if (!list || list->size() != 1 || list->front()->amountDirect() != 2.0 * static_cast<double>(added))
                state.SkipWithError("the roll-up did not reach the top");
            state.ResumeTiming();
        }
    }
    kivDiagramm::releaseDiagramms();
    state.counters["levels"] = depth;
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RollUpDrillChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
