// Growth with the size of a diagram: 1,000, 10,000 and 100,000 objects with twice as many
// links (a grid, each object linked to its right neighbour and to the one below), built
// through the model's own operations. Each step reports CPU milliseconds and CPU microseconds
// per object ("us_per_object"), which stays flat when the step is linear. The archive round
// trip also runs libplist's own reading of the same bytes as a raw floor ("ratio").
#include <benchmark/benchmark.h>
#include <plist/plist.h>
#include <sys/resource.h>

#include "bench/CpuTime.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "execution/kivTaskQueueManager.h"
#include "objects/kivProcess.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/runtime/Reset.h"

namespace {

constexpr int kColumns = 100;

struct Grid {
    std::shared_ptr<kivDiagramm> diagram;
    std::vector<std::shared_ptr<kivObject>> objects;
};

// Objects through addObject (not loading: the calendar, parent and group rules run), links
// through addLink.
Grid buildGrid(int n) {
    Grid g;
    g.diagram = kivDiagramm::diagrammWithName(std::string("Scale"), platform::Rect{0, 0, 200.0 * kColumns, 200.0 * n / kColumns});
    g.objects.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double x = 22 + (i % kColumns) * 200.0, y = 62 + (i / kColumns) * 200.0;
        auto o = makeRecord<kivProcess>("Process " + std::to_string(i), platform::Rect{x, y, 150, 100});
        o->setKivID(static_cast<uint64_t>(i + 1));
        o->setKivGUID("guid-" + std::to_string(i));
        g.diagram->addObject(o);
        g.objects.push_back(o);
    }
    for (int i = 0; i < n; ++i) {
        if ((i + 1) % kColumns != 0 && i + 1 < n) g.diagram->addLink(kivLink::createWithFrom(g.objects[i], g.objects[i + 1]));
        if (i + kColumns < n) g.diagram->addLink(kivLink::createWithFrom(g.objects[i], g.objects[i + kColumns]));
    }
    return g;
}

// Drops the grid and everything the process keeps (the diagram cache among it).
void release(Grid& g) {
    g = Grid{};
    platform::resetProcessState();
}

void report(benchmark::State& state, double cpuMs) {
    const double n = static_cast<double>(state.range(0));
    const double perRun = cpuMs / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = perRun;
    state.counters["us_per_object"] = perRun * 1000.0 / n;
}

void BM_ScaleBuild(benchmark::State& state) {
    double ms = 0;
    for (auto _ : state) {
        Grid g;
        ms += benchtime::cpuMsOf([&] { g = buildGrid(static_cast<int>(state.range(0))); });
        state.PauseTiming();
        release(g);
        state.ResumeTiming();
    }
    report(state, ms);
}
BENCHMARK(BM_ScaleBuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Inputs and outputs of every object, as the project analysis asks them.
void BM_ScaleInputsOutputs(benchmark::State& state) {
    Grid g = buildGrid(static_cast<int>(state.range(0)));
    double ms = 0;
    for (auto _ : state) {
        ms += benchtime::cpuMsOf([&] {
            size_t total = 0;
            for (const auto& o : g.objects) total += o->inputs().size() + o->outputs().size();
            benchmark::DoNotOptimize(total);
        });
    }
    report(state, ms);
    release(g);
}
BENCHMARK(BM_ScaleInputsOutputs)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The influence set of the first object: every object of the grid, along chains as long as
// the diagram.
void BM_ScaleInfluence(benchmark::State& state) {
    Grid g = buildGrid(static_cast<int>(state.range(0)));
    double ms = 0;
    for (auto _ : state) {
        ms += benchtime::cpuMsOf([&] {
            auto set = g.objects.front()->localInfluenceList(std::nullopt);
            if (!set || set->size() + 1 != g.objects.size()) state.SkipWithError("the walk missed objects");
        });
    }
    report(state, ms);
    release(g);
}
BENCHMARK(BM_ScaleInfluence)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every object by id and by GUID, then every link relinked by the GUIDs of its ends (import).
void BM_ScaleLookups(benchmark::State& state) {
    Grid g = buildGrid(static_cast<int>(state.range(0)));
    for (const auto& l : g.diagram->kivLinks()) {
        l->setFromGUID(l->from()->kivGUID());
        l->setToGUID(l->to()->kivGUID());
    }
    double ms = 0;
    for (auto _ : state) {
        ms += benchtime::cpuMsOf([&] {
            size_t found = 0;
            for (const auto& o : g.objects) {
                found += g.diagram->objectByID(o->kivID()) == o;
                found += g.diagram->objectByGUID(*o->kivGUID()) == o;
            }
            for (const auto& l : g.diagram->kivLinks()) {
                l->setIsNeedLink(true);
                g.diagram->relinkLinkByGUID(l);
            }
            if (found != 2 * g.objects.size()) state.SkipWithError("a look-up failed");
        });
    }
    report(state, ms);
    release(g);
}
BENCHMARK(BM_ScaleLookups)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Pasting a tenth of the diagram again: every pasted object carries a list number the
// diagram already uses (so each is asked whether its number is taken), and the place is
// searched on a canvas of the diagram's size.
void BM_ScalePasteNumbered(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Grid g = buildGrid(n);
        for (int i = 0; i < n; ++i) g.objects[static_cast<size_t>(i)]->setListOrderDirect(i + 1);
        kivDiagramm::ObjectList pasted;
        for (int i = 0; i < n / 10; ++i) {
            double x = 22 + (i % kColumns) * 200.0, y = 62 + (i / kColumns) * 200.0;
            auto o = makeRecord<kivProcess>("Pasted " + std::to_string(i), platform::Rect{x, y, 150, 100});
            o->setListOrderDirect(i + 1);
            pasted.push_back(o);
        }
        kivObjectSet set(pasted, {});
        const platform::Point below{200.0 * kColumns / 2, 200.0 * (n / kColumns) + 300};
        state.ResumeTiming();
        ms += benchtime::cpuMsOf([&] { g.diagram->addObjectSet(set, below); });
        state.PauseTiming();
        if (g.diagram->kivObjects().size() != static_cast<size_t>(n + n / 10)) state.SkipWithError("the paste lost objects");
        release(g);
        state.ResumeTiming();
    }
    report(state, ms);
}
BENCHMARK(BM_ScalePasteNumbered)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Deleting a selection of a tenth of the objects (every tenth one) with their links.
void BM_ScaleRemoveSet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Grid g = buildGrid(n);
        kivDiagramm::ObjectList chosen;
        for (int i = 0; i < n; i += 10) chosen.push_back(g.objects[static_cast<size_t>(i)]);
        kivObjectSet set(chosen, {});
        set.setDiagramm(g.diagram);
        // Built once and then kept, as the application's launch and first edit build them:
        // the completion index and the task queues.
        g.diagram->setIsNeedCheckStatus(true);
        g.diagram->checkCompleteStatusFull();
        kivTaskQueueManager::queueManager();
        state.ResumeTiming();
        ms += benchtime::cpuMsOf([&] { g.diagram->removeObjectSet(set); });
        state.PauseTiming();
        if (g.diagram->kivObjects().size() != static_cast<size_t>(n - n / 10)) state.SkipWithError("the delete missed objects");
        release(g);
        state.ResumeTiming();
    }
    report(state, ms);
}
BENCHMARK(BM_ScaleRemoveSet)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Whether the last object depends on the first: the walk crosses the whole grid, as deep as
// the grid has objects.
void BM_ScaleDependsOn(benchmark::State& state) {
    Grid g = buildGrid(static_cast<int>(state.range(0)));
    double ms = 0;
    for (auto _ : state) {
        ms += benchtime::cpuMsOf([&] {
            std::vector<std::shared_ptr<kivObject>> visited;
            if (!g.objects.back()->dependsOn(g.objects.front(), visited)) state.SkipWithError("the walk missed the first");
        });
    }
    report(state, ms);
    release(g);
}
BENCHMARK(BM_ScaleDependsOn)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Moving a tenth of the objects by 20 points, snapped, with their links' ends.
void BM_ScaleMoveObjects(benchmark::State& state) {
    Grid g = buildGrid(static_cast<int>(state.range(0)));
    double ms = 0, shift = 20;
    for (auto _ : state) {
        ms += benchtime::cpuMsOf([&] {
            for (size_t i = 0; i < g.objects.size(); i += 10) {
                const auto& o = g.objects[i];
                g.diagram->sizeObject(o, o->rect().offset(shift, 0), true, nullptr);
            }
        });
        shift = -shift;
    }
    report(state, ms);
    release(g);
}
BENCHMARK(BM_ScaleMoveObjects)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The keyed archive of the whole diagram and back (copy and paste, exchange, drill-down
// deletion), beside libplist reading the same bytes into its tree.
std::vector<std::uint8_t> archiveOf(const Grid& g) {
    return platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::static_pointer_cast<platform::Coding>(g.diagram)));
}

void BM_ScaleArchiveRoundTrip(benchmark::State& state) {
    Grid g = buildGrid(static_cast<int>(state.range(0)));
    double writeMs = 0, readMs = 0, rawReadMs = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> data;
        writeMs += benchtime::cpuMsOf([&] {
            data = archiveOf(g);
        });
        bytes = data.size();
        auto rawRead = [&] {
            plist_t tree = nullptr;
            plist_from_bin(reinterpret_cast<const char*>(data.data()), static_cast<uint32_t>(data.size()), &tree);
            benchmark::DoNotOptimize(tree);
            plist_free(tree);
        };
        // Both reads on a heap already grown to the tree's size: the first tree a process reads
        // pays for the fresh pages it touches (on this class of machine most of its time).
        state.PauseTiming();
        rawRead();
        state.ResumeTiming();
        rawReadMs += benchtime::cpuMsOf(rawRead);
        std::shared_ptr<kivDiagramm> back;
        readMs += benchtime::cpuMsOf([&] { back = kivDiagramm::unarchiveDiagramm(data); });
        if (!back || back->kivObjects().size() != g.objects.size()) state.SkipWithError("the archive did not read back");
        state.PauseTiming();
        if (back) kivDiagramm::removeDiagramm(back);
        back.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    report(state, writeMs + readMs);
    state.counters["write_ms"] = writeMs / n;
    state.counters["read_ms"] = readMs / n;
    state.counters["raw_read_ms"] = rawReadMs / n;
    state.counters["read_ratio"] = rawReadMs > 0 ? readMs / rawReadMs : 0;
    state.counters["bytes"] = static_cast<double>(bytes);
    release(g);
}
BENCHMARK(BM_ScaleArchiveRoundTrip)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The two halves of the round trip alone, each repeated on one grid, so a profile of one is
// not mixed with the other (nor with libplist's reading). Each also counts the page faults it
// takes: fresh memory costs more than the work done in it on this class of machine, and
// whether the heap already holds the pages decides much of a run.
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void BM_ScaleArchiveWrite(benchmark::State& state) {
    Grid g = buildGrid(static_cast<int>(state.range(0)));
    double ms = 0;
    long faults = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> data;
        const long before = minorFaults();
        ms += benchtime::cpuMsOf([&] { data = archiveOf(g); });
        faults += minorFaults() - before;
        bytes = data.size();
        state.PauseTiming();
        data = {};
        state.ResumeTiming();
    }
    report(state, ms);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["faults_per_object"] = static_cast<double>(faults) / static_cast<double>(state.iterations() * state.range(0));
    release(g);
}
BENCHMARK(BM_ScaleArchiveWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScaleArchiveRead(benchmark::State& state) {
    Grid g = buildGrid(static_cast<int>(state.range(0)));
    const std::vector<std::uint8_t> data = archiveOf(g);
    double ms = 0;
    long faults = 0;
    for (auto _ : state) {
        std::shared_ptr<kivDiagramm> back;
        const long before = minorFaults();
        ms += benchtime::cpuMsOf([&] { back = kivDiagramm::unarchiveDiagramm(data); });
        faults += minorFaults() - before;
        if (!back || back->kivObjects().size() != g.objects.size()) state.SkipWithError("the archive did not read back");
        state.PauseTiming();
        if (back) kivDiagramm::removeDiagramm(back);
        back.reset();
        state.ResumeTiming();
    }
    report(state, ms);
    state.counters["faults_per_object"] = static_cast<double>(faults) / static_cast<double>(state.iterations() * state.range(0));
    release(g);
}
BENCHMARK(BM_ScaleArchiveRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
