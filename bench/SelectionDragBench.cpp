// The whole diagram selected and dragged on the real diagram screen: the numbered grid of
// bench/NumberedGrid.h (1,000, 10,000 or 100,000 processes, two routed links each) saved in a
// store, shown on a 1024x768 tablet screen in edit mode at its top left corner. Every step goes
// through the canvas as the user's gesture does (touches through the host), then the next
// frame; "edit_ms" is the gesture with the run loop's work until idle (a touch is delivered
// there), "frame_ms" the frame, "cpu_ms" both (CPU time, per step).
//
// BM_SelectAllFrame: select all (Ctrl+A) with its frame. Target: under 50 ms at 10,000.
// BM_SelectionMoveFrame: one move event of the finger that drags the selection (7 pt), with
//   its frame. Target: under 16 ms at 10,000, under 100 ms at 100,000.
// BM_SelectionFirstMove: the first move event of a drag of the saved selection (7 pt) with its
//   frame ("first_" counters), against the later events of the same drag ("later_", per event);
//   "first_over_later" is their ratio. Between drags, untimed: the release, the undo (checked to
//   put back every rectangle and route) and the autosave, so that every drag starts, as a user's
//   does, from a saved diagram. Target: the first event within twice the later ones, and under
//   16 ms at 10,000.
// BM_SelectionRelease: the release of a drag of the selection (20 pt), with its frame.
//   Target: under 100 ms at 10,000, under 1 s at 100,000.
// BM_SelectionUndoRedo: that move undone ("undo_cpu_ms") and redone ("redo_cpu_ms"), each
//   with its frame; the time is both. Target: each under 100 ms at 10,000, under 1 s at 100,000.
// BM_SelectionAutosave: the autosave after every object was dragged 20 pt. Target: under 60 ms
//   at 10,000.
// Every step checks that the far corner of the grid moved with it, so a gesture that did not
// reach the whole selection cannot pass for a fast one.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "bench/NumberedGrid.h"
#include "bench/ScreenFrames.h"
#include "canvas/screens/kivDiagViewController.h"
#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Animations.h"

namespace {

using namespace platform;

// Held past the canvas's touch delay.
constexpr double kHold = 0.2;
// A drag that the grid keeps: 20 pt is two grid steps, so the release snaps nothing.
constexpr double kDrag = 20;

struct SelectionScene : bench::ScreenFrames {
    bench::Home home{"plenvio-selection-drag-bench"};
    std::shared_ptr<AppDelegate_Base> store;
    host::HeadlessHost host;
    std::shared_ptr<kivDiagramm> diagram;
    std::vector<std::shared_ptr<kivObject>> objects;
    std::shared_ptr<kivDiagViewController> screen;
    int n;
    // The drags alternate right and left, so the grid stays off the diagram's left edge.
    double nextDrag = kDrag;

    // With `loaded`, the diagram on the screen is the one a launch reads back from the store.
    explicit SelectionScene(int count, bool loaded = false) : n(count) {
        ui::Animations::setEnabled(false);
        ui::Device::setIdiom(ui::Idiom::Tablet);
        ui::Device::setScreenSize({1024, 768});
        store = bench::openStore();
        diagram = bench::buildNumberedGrid(n, objects);
        store->save();
        if (loaded) {
            const uint64_t id = diagram->kivID();
            diagram.reset();
            objects.clear();
            kivDiagramm::releaseDiagramms();
            diagram = kivDiagramm::loadByID(id);
            objects = diagram->kivObjects().toVector();
        }
        screen = kivRootViewController::initWithDiagramm<kivDiagViewController>(diagram);
        show(screen);
        canvas().edit();
        settle();
    }
    kivDiagView& canvas() { return *screen->diagView(); }
    void settle() {
        host.runUntilIdle();
        frame();
    }
    // CPU ms of steps: the gesture with the run loop's work, and the frame.
    struct Times {
        double edit = 0, frame = 0;
    };
    // The gesture, the run loop until idle, then the frame.
    template <class F>
    void step(F&& gesture, Times& times) {
        times.edit += benchtime::cpuMsOf([&] {
            gesture();
            host.runUntilIdle();
        });
        times.frame += benchtime::cpuMsOf([&] { frame(); });
    }
    void selectAll() {
        canvas().selectAll();
        settle();
    }
    // The centre of the first object, where the finger takes the selection, on the window.
    Point grip() const {
        const Rect r = objects.front()->rect();
        return screen->diagView()->convertPoint(Point{r.midX(), r.midY()}, nullptr);
    }
    // Presses on the selection and holds it until it follows the finger.
    void press(Point finger) {
        host.touchDown(finger);
        host.advance(kHold);
        settle();
    }
    // A whole drag of the selection by `dx`, released.
    void drag(double dx) {
        const Point finger = grip();
        press(finger);
        host.touchMove(Point{finger.x + dx, finger.y});
        settle();
        host.touchUp(Point{finger.x + dx, finger.y});
        settle();
    }
    double takeDrag() {
        const double dx = nextDrag;
        nextDrag = -nextDrag;
        return dx;
    }
    double farX() const { return objects.back()->rect().x; }
};

void report(benchmark::State& state, const SelectionScene::Times& times, const std::string& prefix = "") {
    const double it = static_cast<double>(state.iterations());
    state.counters[prefix + "edit_ms"] = times.edit / it;
    state.counters[prefix + "frame_ms"] = times.frame / it;
    state.counters[prefix + "cpu_ms"] = (times.edit + times.frame) / it;
}

bool wrong(benchmark::State& state, bool failed) {
    if (failed) state.SkipWithError("the gesture did not move the whole selection as it should");
    return failed;
}

void BM_SelectAllFrame(benchmark::State& state) {
    SelectionScene s(static_cast<int>(state.range(0)));
    SelectionScene::Times times;
    for (auto _ : state) {
        state.PauseTiming();
        s.canvas().removeSelection();
        s.settle();
        state.ResumeTiming();
        s.step([&] { s.canvas().selectAll(); }, times);
        const auto& set = s.canvas().editedSet();
        if (wrong(state, !set || set->kivObjects().size() != static_cast<size_t>(s.n))) break;
    }
    report(state, times);
}

void BM_SelectionMoveFrame(benchmark::State& state) {
    SelectionScene s(static_cast<int>(state.range(0)));
    s.selectAll();
    Point finger = s.grip();
    s.press(finger);
    const Point start = finger;
    double dir = 1;
    SelectionScene::Times times;
    for (auto _ : state) {
        // To and fro over ten steps right of where the finger took it.
        if (finger.x + dir * 7 > start.x + 70 || finger.x + dir * 7 < start.x) dir = -dir;
        finger.x += dir * 7;
        const double before = s.farX();
        s.step([&] { s.host.touchMove(finger); }, times);
        if (wrong(state, s.farX() != before + dir * 7)) break;
    }
    s.host.touchUp(finger);
    s.settle();
    report(state, times);
}

// Every object's rectangle and every link's points, to tell a restore from a near miss.
struct Geometry {
    std::vector<Rect> rects;
    std::vector<std::vector<kivLinkPoint>> routes;
    static Geometry of(kivDiagramm& d) {
        Geometry g;
        for (const auto& o : d.kivObjects()) g.rects.push_back(o->rect());
        for (const auto& l : d.kivLinks()) g.routes.emplace_back(l->points(), l->points() + l->count());
        return g;
    }
    bool operator==(const Geometry&) const = default;
};

void BM_SelectionFirstMove(benchmark::State& state) {
    constexpr int kLater = 6;
    SelectionScene s(static_cast<int>(state.range(0)), state.range(1) != 0);
    s.selectAll();
    s.store->fireAutosave();
    const Geometry home = Geometry::of(*s.diagram);
    SelectionScene::Times first, later;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = s.farX();
        Point finger = s.grip();
        s.press(finger);
        state.ResumeTiming();
        finger.x += 7;
        s.step([&] { s.host.touchMove(finger); }, first);
        bool moved = s.farX() == before + 7;
        // To and fro, so the drag ends where the first event took it.
        for (int i = 0; i < kLater; ++i) {
            finger.x += i % 2 == 0 ? 7 : -7;
            s.step([&] { s.host.touchMove(finger); }, later);
        }
        state.PauseTiming();
        moved = moved && s.farX() == before + 7;
        s.host.touchUp(finger);
        s.settle();
        s.canvas().undoManager()->undo();
        s.settle();
        const bool restored = Geometry::of(*s.diagram) == home;
        s.store->fireAutosave();
        state.ResumeTiming();
        if (wrong(state, !moved)) break;
        if (!restored) {
            state.SkipWithError("the undo did not put every rectangle and route back");
            break;
        }
    }
    report(state, first, "first_");
    const double it = static_cast<double>(state.iterations()) * kLater;
    state.counters["later_edit_ms"] = later.edit / it;
    state.counters["later_frame_ms"] = later.frame / it;
    state.counters["later_cpu_ms"] = (later.edit + later.frame) / it;
    state.counters["first_over_later"] = (first.edit + first.frame) * kLater / (later.edit + later.frame);
}

void BM_SelectionRelease(benchmark::State& state) {
    SelectionScene s(static_cast<int>(state.range(0)));
    s.selectAll();
    SelectionScene::Times times;
    for (auto _ : state) {
        state.PauseTiming();
        const double dx = s.takeDrag(), before = s.farX();
        const Point finger = s.grip();
        s.press(finger);
        s.host.touchMove(Point{finger.x + dx, finger.y});
        s.settle();
        state.ResumeTiming();
        s.step([&] { s.host.touchUp(Point{finger.x + dx, finger.y}); }, times);
        if (wrong(state, s.farX() != before + dx || s.canvas().editMode() != EditModeEdit)) break;
    }
    report(state, times);
}

void BM_SelectionUndoRedo(benchmark::State& state) {
    SelectionScene s(static_cast<int>(state.range(0)));
    s.selectAll();
    const double before = s.farX();
    s.drag(s.takeDrag());
    const double after = s.farX();
    auto* undo = s.canvas().undoManager();
    SelectionScene::Times undone, redone;
    for (auto _ : state) {
        s.step([&] { undo->undo(); }, undone);
        if (wrong(state, s.farX() != before)) break;
        s.step([&] { undo->redo(); }, redone);
        if (wrong(state, s.farX() != after)) break;
    }
    report(state, undone, "undo_");
    report(state, redone, "redo_");
}

void BM_SelectionAutosave(benchmark::State& state) {
    SelectionScene s(static_cast<int>(state.range(0)));
    s.selectAll();
    // A first drag and save: the rows take the GUIDs their objects form after the insert, so
    // what is measured is the save of a move alone.
    s.drag(s.takeDrag());
    s.store->fireAutosave();
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = s.farX(), dx = s.takeDrag();
        s.drag(dx);
        state.ResumeTiming();
        ms += benchtime::cpuMsOf([&] { s.store->fireAutosave(); });
        if (wrong(state, s.farX() != before + dx || s.objects.back()->isNeedSave())) break;
    }
    state.counters["cpu_ms"] = ms / static_cast<double>(state.iterations());
}

// 100,000 is its own run (--benchmark_filter=/100000): before the moves were linear, one
// gesture there took from seconds to minutes.
#define SELECTION_ARGS(k) \
    ArgNames({"objects"})->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(k)
BENCHMARK(BM_SelectAllFrame)->SELECTION_ARGS(5);
BENCHMARK(BM_SelectionMoveFrame)->SELECTION_ARGS(10);
BENCHMARK(BM_SelectionFirstMove)
    ->ArgNames({"objects", "loaded"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_SelectionRelease)->SELECTION_ARGS(4);
BENCHMARK(BM_SelectionUndoRedo)->SELECTION_ARGS(3);
BENCHMARK(BM_SelectionAutosave)->SELECTION_ARGS(4);

}  // namespace
