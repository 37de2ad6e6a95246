// One edit of a large diagram as the user makes it, with auto-numbering on (as a new
// installation has it): a grid of 1,000, 10,000 or 100,000 processes in 100 columns,
// numbered 1..n along the rows, each linked to its right and to its lower neighbour.
//
// BM_EditAddObject: a new object below the grid (each add after the first; the number it
//   gets shifts the numbers after it, a row at most).
// BM_EditMoveObject: an object in the middle moved by a grid step and back, snapped.
// BM_EditDeleteObject: an object of the middle deleted with its four links.
// BM_EditAddLink / BM_EditDeleteLink: a new link between two objects of the middle / one
//   link of the grid deleted.
//   Each of these runs on a diagram saved by autosave ("saved" 1: every deletion deletes
//   rows) and on one never saved ("saved" 0). The target is under 0.3 ms at 10,000 and
//   100,000.
// BM_EditFirstAfterLoad: the diagram saved, the cache released, loaded again ("load_ms"),
//   then the first edit of each kind ("first_ms": 0 add object, 1 move, 2 delete object,
//   3 add link, 4 delete link). The load builds the indexes the edits keep: "index_share" is
//   what that adds, as a share of the load (the same load without them is "plain_ms"). The
//   target is a share of at most 0.1, or a first edit under 20 ms at 100,000.
// BM_EditCutPasteTenth: a tenth of the diagram (its first rows) cut and pasted back on the
//   canvas, the diagram saved in a store or without one; "us_per_selected" stays flat from
//   1,000 to 100,000 when both are linear in the selection.
// Times are CPU time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "bench/NumberedGrid.h"
#include "canvas/view/kivDiagView.h"
#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "execution/kivTaskQueueManager.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/canvas/QuietDiagViewDelegate.h"

namespace {

using bench::buildNumberedGrid;
constexpr int kColumns = bench::kGridColumns;
constexpr double kCellW = bench::kGridCellW;

// A store with the grid; `saved` writes its rows as autosave does, else the diagram has no
// rows. The task queues are made as the application's launch makes them. Without `withStore`
// there is no store at all (no rows are read or written).
struct EditModel {
    bench::Home home{"plenvio-edit-bench"};
    std::shared_ptr<AppDelegate_Base> store;
    std::shared_ptr<kivDiagramm> diagram;
    std::vector<std::shared_ptr<kivObject>> objects;
    int n;

    EditModel(int count, bool saved, bool withStore = true) : n(count) {
        if (withStore) store = bench::openStore();
        kivObject::setUseAutoOrder(true);
        kivObject::setTimingMode(0);
        // Made first: making the queues saves every cached diagram.
        kivTaskQueueManager::queueManager();
        diagram = buildNumberedGrid(n, objects);
        if (saved && store) store->save();
    }
    // The diagram released and loaded again from its rows, the edit indexes built with the
    // load or not; answers the CPU ms of the load.
    double reload(bool withIndexes = true) {
        const uint64_t id = diagram->kivID();
        diagram.reset();
        objects.clear();
        kivDiagramm::releaseDiagramms();
        kivDiagramm::setBuildEditIndexesOnLoad(withIndexes);
        double ms = benchtime::cpuMsOf([&] { diagram = kivDiagramm::loadByID(id); });
        kivDiagramm::setBuildEditIndexesOnLoad(true);
        if (diagram) objects = diagram->kivObjects().toVector();
        return ms;
    }
    // The indexes a load builds, and one edit of each kind, unmeasured: what the first edit
    // builds is then kept (the first edit after a load is BM_EditFirstAfterLoad).
    void warmUp() {
        diagram->buildEditIndexes();
        auto o = makeRecord<kivProcess>("First", freeCell(0));
        diagram->addNewObject(o);
        diagram->sizeObject(o, o->rect().offset(kCellW, 0), true, nullptr);
        auto l = kivLink::createWithFrom(o, objects[static_cast<size_t>(n - 1)]);
        diagram->addNewLink(l);
        diagram->deleteLink(l);
        diagram->deleteObject(o);
    }
    // Places below the grid, one per new object.
    platform::Rect freeCell(int k) const { return bench::gridFreeCell(n, k); }
    const std::shared_ptr<kivObject>& middle(int k) const { return objects[static_cast<size_t>(n / 2 + k)]; }
};

void perEdit(benchmark::State& state, double ms) {
    state.counters["cpu_ms"] = ms / static_cast<double>(state.iterations());
}

bool wrong(benchmark::State& state, bool failed) {
    if (failed) state.SkipWithError("the edit did not leave what it should");
    return failed;
}

void BM_EditAddObject(benchmark::State& state) {
    EditModel m(static_cast<int>(state.range(0)), state.range(1) != 0);
    m.warmUp();
    double ms = 0;
    int k = 0;
    for (auto _ : state) {
        auto o = makeRecord<kivProcess>("New", m.freeCell(k++));
        ms += benchtime::cpuMsOf([&] { m.diagram->addNewObject(o); });
        if (wrong(state, o->listOrder() == 0)) break;
    }
    perEdit(state, ms);
}

void BM_EditMoveObject(benchmark::State& state) {
    EditModel m(static_cast<int>(state.range(0)), state.range(1) != 0);
    m.warmUp();
    auto o = m.middle(kColumns / 2);
    double ms = 0, shift = 20;
    for (auto _ : state) {
        ms += benchtime::cpuMsOf([&] { m.diagram->sizeObject(o, o->rect().offset(0, shift), true, nullptr); });
        shift = -shift;
    }
    perEdit(state, ms);
}

void BM_EditDeleteObject(benchmark::State& state) {
    EditModel m(static_cast<int>(state.range(0)), state.range(1) != 0);
    m.warmUp();
    double ms = 0;
    int k = 0;
    for (auto _ : state) {
        // Every other object of a row, so that each still has its four links.
        auto o = m.middle(2 * k++);
        ms += benchtime::cpuMsOf([&] { m.diagram->deleteObject(o); });
        if (wrong(state, m.diagram->hasMember(o.get()))) break;
    }
    perEdit(state, ms);
}

void BM_EditAddLink(benchmark::State& state) {
    EditModel m(static_cast<int>(state.range(0)), state.range(1) != 0);
    m.warmUp();
    double ms = 0;
    int k = 0;
    for (auto _ : state) {
        auto l = kivLink::createWithFrom(m.middle(k), m.middle(k + 2));
        ++k;
        ms += benchtime::cpuMsOf([&] { m.diagram->addNewLink(l); });
    }
    perEdit(state, ms);
}

void BM_EditDeleteLink(benchmark::State& state) {
    EditModel m(static_cast<int>(state.range(0)), state.range(1) != 0);
    m.warmUp();
    double ms = 0;
    int k = 0;
    for (auto _ : state) {
        auto links = m.diagram->linksFrom(m.middle(k++).get());
        if (wrong(state, links.empty())) break;
        auto l = links.front();
        ms += benchtime::cpuMsOf([&] { m.diagram->deleteLink(l); });
    }
    perEdit(state, ms);
}

#define EDIT_ARGS                                                                                          \
    ArgNames({"objects", "saved"})->ArgsProduct({{1000, 10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond) \
        ->Iterations(50)
BENCHMARK(BM_EditAddObject)->EDIT_ARGS;
BENCHMARK(BM_EditMoveObject)->EDIT_ARGS;
BENCHMARK(BM_EditDeleteObject)->EDIT_ARGS;
BENCHMARK(BM_EditAddLink)->EDIT_ARGS;
BENCHMARK(BM_EditDeleteLink)->EDIT_ARGS;

// Timed inside: the model, its save and its load take far longer than the edit.
void BM_EditFirstAfterLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int which = static_cast<int>(state.range(1));
    double loadMs = 0, plainMs = 0, firstMs = 0;
    bool plainFirst = true;
    for (auto _ : state) {
        state.PauseTiming();
        {
            EditModel m(n, true);
            // Each kind of load in turn first, when the memory it takes is fresh; the edit
            // then runs on a load that built the indexes.
            if (plainFirst) {
                plainMs += m.reload(false);
                loadMs += m.reload();
            } else {
                loadMs += m.reload();
                plainMs += m.reload(false);
                m.reload();
            }
            plainFirst = !plainFirst;
            if (wrong(state, !m.diagram || m.objects.size() != static_cast<size_t>(n))) break;
            kivDiagramm& d = *m.diagram;
            auto o = m.middle(0);
            firstMs += benchtime::cpuMsOf([&] {
                switch (which) {
                    case 0: d.addNewObject(makeRecord<kivProcess>("New", m.freeCell(0))); break;
                    case 1: d.sizeObject(o, o->rect().offset(0, 20), true, nullptr); break;
                    case 2: d.deleteObject(o); break;
                    case 3: d.addNewLink(kivLink::createWithFrom(o, m.middle(2))); break;
                    default: d.deleteLink(d.linksFrom(o.get()).front()); break;
                }
            });
        }
        state.ResumeTiming();
    }
    const double it = static_cast<double>(state.iterations());
    state.counters["load_ms"] = loadMs / it;
    state.counters["plain_ms"] = plainMs / it;
    state.counters["first_ms"] = firstMs / it;
    state.counters["index_share"] = loadMs > 0 ? (loadMs - plainMs) / loadMs : 0;
}
BENCHMARK(BM_EditFirstAfterLoad)
    ->ArgNames({"objects", "edit"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

using QuietScreen = canvastest::QuietDiagViewDelegate;

void endCanvasEvent() { platform::RunLoop::main().runUntilIdle(); }

// Steps: 0 cut (the tenth deleted), 1 paste (put back where it was); "store" 1 the diagram
// saved in a store, 0 no store at all.
void BM_EditCutPasteTenth(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int step = static_cast<int>(state.range(1));
    const bool withStore = state.range(2) != 0;
    const int selected = n / 10;
    QuietScreen screen;
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            EditModel m(n, true, withStore);
            auto canvas = kivDiagView::initWithDiagramm(m.diagram, &screen);
            canvas->edit();
            m.warmUp();
            auto set = kivObjectSet::setFor(m.diagram);
            for (int i = 0; i < selected; ++i) set->addObject(m.objects[static_cast<size_t>(i)]);
            set->resetFrame();
            const platform::Rect r = set->rect();
            canvas->setAncorPoint({r.x + r.width / 2, r.y});
            canvas->setSelection(set);
            endCanvasEvent();
            double cut = benchtime::cpuMsOf([&] { canvas->cut(); });
            endCanvasEvent();
            double paste = benchtime::cpuMsOf([&] { canvas->paste(); });
            endCanvasEvent();
            ms += step == 0 ? cut : paste;
            if (wrong(state, m.diagram->kivObjects().size() != static_cast<size_t>(n))) break;
            m.diagram->setIsTransientObject(true);  // nothing of the teardown is written
        }
        platform::resetProcessState();
        state.ResumeTiming();
    }
    const double perRun = ms / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = perRun;
    state.counters["us_per_selected"] = perRun * 1000.0 / selected;
}
BENCHMARK(BM_EditCutPasteTenth)
    ->ArgNames({"objects", "step", "store"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
