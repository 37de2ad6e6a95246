// Saving and loading one diagram of 10,000 objects and 20,000 routed links. The save is
// autosave's: every cached diagram written in one transaction. The load reads the diagram
// by id after the cache was released (objects, their object links, links with routes,
// relinking by id). Counters: objects, links and rows per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivProcess.h"
#include "platform/foundation/Reset.h"

namespace {

constexpr int kObjects = 10000;
constexpr int kLinks = 20000;
constexpr int kColumns = 100;  // objects per row of the grid

struct Home {
    Home() {
        dir = std::filesystem::temp_directory_path() / ("plenvio-diagram-bench-" + std::to_string(::getpid()));
        clear();
        setenv("PLENVIO_HOME", dir.c_str(), 1);
    }
    ~Home() {
        platform::resetProcessState();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void clear() {
        platform::resetProcessState();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir);
    }
    std::filesystem::path dir;
};

std::shared_ptr<AppDelegate_Base> openStore() {
    auto d = AppDelegate_Base::create();
    d->beginBaseLaunch();
    d->loadState();
    d->setIsCanSave(true);
    return d;
}

// A grid of processes; each links to its right neighbour and to the one below, with a
// three-point route.
std::shared_ptr<kivDiagramm> buildDiagram() {
    auto d = kivDiagramm::diagrammWithName("Large", platform::Rect{0, 0, 200.0 * kColumns, 200.0 * kObjects / kColumns});
    std::vector<std::shared_ptr<kivObject>> objects;
    objects.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        double x = 22 + (i % kColumns) * 200.0, y = 62 + (i / kColumns) * 200.0;
        auto o = makeRecord<kivProcess>("Process " + std::to_string(i), platform::Rect{x, y, 150, 100});
        o->setDescription("Work item " + std::to_string(i));
        o->setListOrderDirect(i + 1);
        d->addObject(o);
        objects.push_back(o);
    }
    for (int k = 0; k < kLinks; ++k) {
        int from = k / 2;
        int to = (k % 2 == 0) ? (from + 1) % kObjects : (from + kColumns) % kObjects;
        auto l = kivLink::createWithFrom(objects[from], objects[to]);
        const platform::Rect& a = objects[from]->rect();
        const platform::Rect& b = objects[to]->rect();
        l->add(kivLink::kPointStart, platform::Point{a.maxX(), a.midY()});
        l->add(kivLink::kPointHorizontal, platform::Point{(a.maxX() + b.minX()) / 2, a.midY()});
        l->add(kivLink::kPointEnd | kivLink::kPointHorizontal, platform::Point{b.minX(), b.midY()});
        d->addLink(l);
    }
    return d;
}

void report(benchmark::State& state) {
    state.counters["objects"] = kObjects;
    state.counters["links"] = kLinks;
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(kObjects + kLinks) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_DiagramSaveAutosave(benchmark::State& state) {
    Home home;
    for (auto _ : state) {
        state.PauseTiming();
        home.clear();
        auto delegate = openStore();
        auto d = buildDiagram();
        state.ResumeTiming();

        delegate->save();  // saveDiagramms inside one transaction

        state.PauseTiming();
        if (d->kivLinks().back()->kivID() == 0 || !delegate->reportedErrors().empty()) {
            state.SkipWithError("the save did not write every row");
        }
        d.reset();
        delegate.reset();
        state.ResumeTiming();
    }
    report(state);
}
BENCHMARK(BM_DiagramSaveAutosave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DiagramLoad(benchmark::State& state) {
    Home home;
    auto delegate = openStore();
    uint64_t id;
    {
        auto d = buildDiagram();
        delegate->save();
        id = d->kivID();
    }
    for (auto _ : state) {
        state.PauseTiming();
        kivDiagramm::releaseDiagramms();
        state.ResumeTiming();

        auto loaded = kivDiagramm::loadByID(id);

        state.PauseTiming();
        if (!loaded || loaded->kivObjects().size() != kObjects || loaded->kivLinks().size() != kLinks ||
            !loaded->kivLinks().back()->to()) {
            state.SkipWithError("the load did not bring the diagram back whole");
        }
        loaded.reset();
        kivDiagramm::releaseDiagramms();  // the drop is not part of the load
        state.ResumeTiming();
    }
    report(state);
}
BENCHMARK(BM_DiagramLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
