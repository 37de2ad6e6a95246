// The canvas geometry under load: routing every link of a diagram of 1,000, 10,000 and 100,000
// objects with half as many links again ("us_per_link" stays flat when routing is linear in
// the links), and the hit test of a touch among 10,000 objects. The hit test also runs a scan of
// every object's select rectangle, the look-up without an index, as its baseline ("ratio":
// indexed CPU time over the scan's).
#include <benchmark/benchmark.h>

#include <random>

#include "bench/CpuTime.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/Reset.h"

namespace {

struct Diagram {
    std::shared_ptr<kivDiagramm> diagram;
    std::vector<std::shared_ptr<kivObject>> objects;
};

// Objects of 100 x 80 on the grid, `columns` to a row, 250 x 200 apart.
Diagram buildObjects(int n, int columns) {
    Diagram g;
    g.diagram = kivDiagramm::diagrammWithName(std::string("Bench"),
                                              platform::Rect{0, 0, 250.0 * columns + 100, 200.0 * (n / columns + 1) + 100});
    for (int i = 0; i < n; ++i) {
        const double x = 22 + (i % columns) * 250.0, y = 62 + (i / columns) * 200.0;
        auto o = makeRecord<kivProcess>("P" + std::to_string(i), platform::Rect{x, y, 100, 80});
        g.diagram->addObject(o);
        g.objects.push_back(o);
    }
    return g;
}

void release(Diagram& g) {
    g = Diagram{};
    platform::resetProcessState();
}

// n objects (40 columns at 1,000, 100 beyond); every object linked to its right neighbour and
// to one two rows down and a column over (which crosses objects), 1.5 n links in all.
void BM_RouteAllLinks(benchmark::State& state) {
    const int kObjects = static_cast<int>(state.range(0));
    const int kColumns = kObjects <= 1000 ? 40 : 100, kLinks = kObjects * 3 / 2;
    Diagram g = buildObjects(kObjects, kColumns);
    std::vector<std::shared_ptr<kivLink>> links;
    for (int i = 0; i < kObjects && static_cast<int>(links.size()) < kLinks; ++i)
        if ((i + 1) % kColumns != 0) links.push_back(kivLink::createWithFrom(g.objects[i], g.objects[i + 1]));
    for (int i = 0; static_cast<int>(links.size()) < kLinks; ++i)
        links.push_back(kivLink::createWithFrom(g.objects[i], g.objects[(i + 2 * kColumns + 1) % kObjects]));
    for (const auto& l : links) g.diagram->addNewLink(l);
    int64_t points = 0;
    double cpu = 0;
    for (auto _ : state) {
        points = 0;
        cpu += benchtime::cpuMsOf([&] {
            for (const auto& l : links) {
                l->resetLink();
                points += l->count();
            }
        });
    }
    const double perRun = cpu / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = perRun;
    state.counters["us_per_link"] = perRun * 1000.0 / kLinks;
    state.counters["points_per_link"] = static_cast<double>(points) / kLinks;
    release(g);
}
BENCHMARK(BM_RouteAllLinks)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteAllLinks)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A touch among 10,000 objects (100 columns): the diagram's hit test against a scan.
void BM_HitTest10k(benchmark::State& state) {
    constexpr int kObjects = 10000, kColumns = 100;
    Diagram g = buildObjects(kObjects, kColumns);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> x(0, g.diagram->rect().width), y(0, g.diagram->rect().height);
    std::vector<platform::Point> touches(4096);
    for (auto& p : touches) p = {x(rng), y(rng)};
    g.diagram->objectForPoint(touches[0]);  // the index is built by the first look-up

    int64_t hits = 0;
    double indexed = 0, scanned = 0;
    for (auto _ : state) {
        indexed += benchtime::cpuMsOf([&] {
            for (const auto& p : touches) hits += g.diagram->objectForPoint(p) != nullptr;
        });
        scanned += benchtime::cpuMsOf([&] {
            for (const auto& p : touches) {
                for (const auto& o : g.diagram->kivObjects()) {
                    if (o->isInLayer(0) && o->selectRect().contains(p)) {
                        benchmark::DoNotOptimize(o);
                        break;
                    }
                }
            }
        });
    }
    benchmark::DoNotOptimize(hits);
    const double n = static_cast<double>(state.iterations()) * static_cast<double>(touches.size());
    state.counters["us_per_touch"] = indexed * 1000.0 / n;
    state.counters["scan_us_per_touch"] = scanned * 1000.0 / n;
    state.counters["ratio"] = indexed / scanned;
    release(g);
}
BENCHMARK(BM_HitTest10k)->Unit(benchmark::kMillisecond);

// A drag step: one object of 10,000 takes a new place (the index follows it) and is hit.
void BM_MoveAndHit10k(benchmark::State& state) {
    constexpr int kObjects = 10000, kColumns = 100;
    Diagram g = buildObjects(kObjects, kColumns);
    const auto moving = g.objects[kObjects / 2];
    const platform::Rect home = moving->rect();
    g.diagram->objectForPoint({0, 0});
    double cpu = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        cpu += benchtime::cpuMsOf([&] {
            for (int i = 0; i < 1000; ++i, ++steps) {
                const platform::Rect r = home.offset(i % 2 == 0 ? 120 : 0, 0);
                moving->setRect(r);
                benchmark::DoNotOptimize(g.diagram->objectForPoint({r.x + 1, r.y + 1}));
            }
        });
    }
    state.counters["us_per_step"] = cpu * 1000.0 / static_cast<double>(steps);
    release(g);
}
BENCHMARK(BM_MoveAndHit10k)->Unit(benchmark::kMillisecond);

}  // namespace
