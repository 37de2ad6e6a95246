// Edits on the real diagram screen as the user waits for them: the numbered grid of
// bench/NumberedGrid.h (1,000, 10,000 or 100,000 processes, two routed links each) saved in a
// store, shown on a 1024x768 tablet screen in edit mode, scrolled to where the edit lands.
// Each step is the edit through the canvas, then the run loop's idle work and the next frame;
// "edit_ms" is the edit alone, "cpu_ms" all three (CPU time).
//
// The grid has no run; a new object is started at once (as one dropped into a running
// project joins its run), so the screen shows the running region of the new objects, cut by
// the grid; the deletes run beside one such object below the grid.
// BM_ScreenAddObject: a new process dropped below the grid. Target: under 16 ms at 10,000,
//   under 33 ms at 100,000.
// BM_ScreenPasteTen: ten objects of the grid pasted below it. Target: as adding.
// BM_ScreenDeleteRedo: "step" 0 one object of the middle deleted; 1 that delete undone
//   (unmeasured) and redone. Target: under 16 ms at 100,000.
// BM_ScreenPasteThousand: 1,000 objects of the grid pasted below it, the diagram saved.
//   Target: under 100 ms at any size.
// BM_ScreenAutosave: one object renamed, then the autosave. Target: under 2 ms at 100,000.
//   "walk_ms": the same with every record of the diagram asked (the save's fallback).
// BM_ScreenFirstPaste: the first paste of ten objects on a diagram made in this run (never
//   saved or loaded, so nothing that edits keep was built yet). Target: under 20 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "bench/NumberedGrid.h"
#include "bench/ScreenFrames.h"
#include "canvas/screens/kivDiagViewController.h"
#include "canvas/view/kivDiagView.h"
#include "core/SaveSet.h"
#include "core/Vocabulary.h"
#include "core/kivObjectSet.h"
#include "execution/kivTaskQueueManager.h"
#include "execution/kivTiming.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Animations.h"

namespace {

using namespace platform;

void setRun(const std::shared_ptr<kivObject>& o, float progress) {
    auto t = std::make_shared<kivTiming>();
    t->setObject(o);
    t->setProgress(progress);
    o->setRealTiming(t);
}

struct ScreenScene : bench::ScreenFrames {
    bench::Home home{"plenvio-screen-edit-bench"};
    std::shared_ptr<AppDelegate_Base> store;
    std::shared_ptr<kivDiagramm> diagram;
    std::vector<std::shared_ptr<kivObject>> objects;
    std::shared_ptr<kivDiagViewController> screen;
    int n;

    // `saved` writes the diagram's rows before the screen opens.
    ScreenScene(int count, bool saved = true) : n(count) {
        ui::Animations::setEnabled(false);
        ui::Device::setIdiom(ui::Idiom::Tablet);
        ui::Device::setScreenSize({1024, 768});
        store = bench::openStore();
        kivObject::setUseAutoOrder(true);
        kivObject::setTimingMode(0);
        kivObject::setTacticalColoring(true);
        kivTaskQueueManager::queueManager();
        diagram = bench::buildNumberedGrid(n, objects);
        if (saved) store->save();
        screen = kivRootViewController::initWithDiagramm<kivDiagViewController>(diagram);
        show(screen);
        canvas().edit();
        settle();
        showPlace(bench::gridFreeCell(n, 0));
    }
    kivDiagView& canvas() { return *screen->diagView(); }
    void settle() {
        RunLoop::main().runUntilIdle();
        frame();
    }
    // Scrolls so that the canvas rect `r` is on the screen, and draws that.
    void showPlace(const Rect& r) {
        auto* scroll = screen->scrollView();
        scroll->scrollRectToVisible(canvas().convertRect(r.inset(-200, -200), scroll));
        settle();
    }
    // The edit, then the idle work and the frame: answers the edit's CPU ms, adds all to `total`.
    template <class F>
    double step(F&& edit, double& total) {
        double editMs = 0;
        total += benchtime::cpuMsOf([&] {
            editMs = benchtime::cpuMsOf(edit);
            settle();
        });
        return editMs;
    }
    std::shared_ptr<kivObjectSet> setOf(int first, int count) {
        auto set = kivObjectSet::setFor(diagram);
        for (int i = 0; i < count; ++i) set->addObject(objects[static_cast<size_t>(first + i)]);
        set->resetFrame();
        return set;
    }
};

void report(benchmark::State& state, double editMs, double totalMs) {
    const double it = static_cast<double>(state.iterations());
    state.counters["edit_ms"] = editMs / it;
    state.counters["cpu_ms"] = totalMs / it;
}

bool wrong(benchmark::State& state, bool failed) {
    if (failed) state.SkipWithError("the edit did not leave what it should");
    return failed;
}

void BM_ScreenAddObject(benchmark::State& state) {
    ScreenScene s(static_cast<int>(state.range(0)));
    double editMs = 0, totalMs = 0;
    int k = 0;
    for (auto _ : state) {
        const Rect place = bench::gridFreeCell(s.n, 2 * k++);
        state.PauseTiming();
        s.showPlace(place);
        const size_t before = s.diagram->kivObjects().size();
        state.ResumeTiming();
        editMs += s.step(
            [&] {
                s.canvas().addNewObjectOfType(ObjectTypeCommonProcess, {place.midX(), place.midY()});
                if (s.diagram->kivObjects().size() > before) setRun(s.diagram->kivObjects().back(), 0.5f);
            },
            totalMs);
        if (wrong(state, s.diagram->kivObjects().size() != before + 1)) break;
    }
    report(state, editMs, totalMs);
}

void BM_ScreenPasteTen(benchmark::State& state) {
    ScreenScene s(static_cast<int>(state.range(0)));
    s.canvas().setSelection(s.setOf(s.n / 2, 10));
    s.canvas().copy();
    s.canvas().removeSelection();
    double editMs = 0, totalMs = 0;
    int k = 0;
    for (auto _ : state) {
        const Rect place = bench::gridFreeCell(s.n, 20 * k++);
        state.PauseTiming();
        s.showPlace(place);
        const size_t before = s.diagram->kivObjects().size();
        state.ResumeTiming();
        editMs += s.step(
            [&] {
                s.canvas().setAncorPoint({place.minX(), place.minY()});
                s.canvas().paste();
                for (size_t i = before; i < s.diagram->kivObjects().size(); ++i) setRun(s.diagram->kivObjects()[i], 0.5f);
            },
            totalMs);
        if (wrong(state, s.diagram->kivObjects().size() != before + 10)) break;
    }
    report(state, editMs, totalMs);
}

void BM_ScreenDeleteRedo(benchmark::State& state) {
    ScreenScene s(static_cast<int>(state.range(0)));
    const bool redo = state.range(1) != 0;
    // A running object below the grid: its region is what a delete in the grid may change.
    const Rect below = bench::gridFreeCell(s.n, bench::kGridColumns / 2);
    s.canvas().addNewObjectOfType(ObjectTypeCommonProcess, {below.midX(), below.midY()});
    setRun(s.diagram->kivObjects().back(), 0.5f);
    s.settle();
    double editMs = 0, totalMs = 0;
    int k = 0;
    for (auto _ : state) {
        auto o = s.objects[static_cast<size_t>(s.n / 2 + 2 * k++)];
        state.PauseTiming();
        s.showPlace(o->rect());
        s.canvas().selectObject(o);
        s.settle();
        state.ResumeTiming();
        auto remove = [&] { s.canvas().deleteSelected(); };
        if (redo) {
            state.PauseTiming();
            remove();
            s.settle();
            s.canvas().undoManager()->undo();
            s.settle();
            state.ResumeTiming();
            editMs += s.step([&] { s.canvas().undoManager()->redo(); }, totalMs);
        } else {
            editMs += s.step(remove, totalMs);
        }
        if (wrong(state, s.diagram->hasMember(o.get()))) break;
    }
    report(state, editMs, totalMs);
}

#define SCREEN_ARGS ArgNames({"objects"})->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(8)
BENCHMARK(BM_ScreenAddObject)->SCREEN_ARGS;
BENCHMARK(BM_ScreenPasteTen)->SCREEN_ARGS;
BENCHMARK(BM_ScreenDeleteRedo)
    ->ArgNames({"objects", "step"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

void BM_ScreenPasteThousand(benchmark::State& state) {
    ScreenScene s(static_cast<int>(state.range(0)));
    s.canvas().setSelection(s.setOf(0, 1000));
    s.canvas().copy();
    s.canvas().removeSelection();
    double editMs = 0, totalMs = 0;
    int k = 0;
    for (auto _ : state) {
        const Rect place = bench::gridFreeCell(s.n, 1000 * k++);
        state.PauseTiming();
        s.showPlace(place);
        const size_t before = s.diagram->kivObjects().size();
        state.ResumeTiming();
        editMs += s.step(
            [&] {
                s.canvas().setAncorPoint({place.minX(), place.minY()});
                s.canvas().paste();
            },
            totalMs);
        if (wrong(state, s.diagram->kivObjects().size() != before + 1000)) break;
    }
    report(state, editMs, totalMs);
}
BENCHMARK(BM_ScreenPasteThousand)
    ->ArgNames({"objects"})
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ScreenAutosave(benchmark::State& state) {
    ScreenScene s(static_cast<int>(state.range(0)));
    s.store->save();
    double ms = 0, walkMs = 0;
    int k = 0;
    for (auto _ : state) {
        auto o = s.objects[static_cast<size_t>(s.n / 2 + k)];
        state.PauseTiming();
        o->setName("Renamed " + std::to_string(k++));
        state.ResumeTiming();
        ms += benchtime::cpuMsOf([&] { s.store->fireAutosave(); });
        if (wrong(state, o->isNeedSave())) break;
        // The baseline: the same save asking every record, as it did before it kept the
        // records changed since the last one.
        state.PauseTiming();
        auto other = s.objects[static_cast<size_t>(s.n / 4 + k)];
        other->setName("Renamed " + std::to_string(k));
        SaveSet::distrustAll();
        walkMs += benchtime::cpuMsOf([&] { s.store->fireAutosave(); });
        state.ResumeTiming();
        if (wrong(state, other->isNeedSave())) break;
    }
    const double it = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = ms / it;
    state.counters["walk_ms"] = walkMs / it;
}
BENCHMARK(BM_ScreenAutosave)->ArgNames({"objects"})->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ScreenFirstPaste(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            ScreenScene s(n, false);
            s.canvas().setSelection(s.setOf(n / 2, 10));
            s.canvas().copy();
            s.canvas().removeSelection();
            const Rect place = bench::gridFreeCell(n, 0);
            const size_t before = s.diagram->kivObjects().size();
            ms += benchtime::cpuMsOf([&] {
                s.canvas().setAncorPoint({place.minX(), place.minY()});
                s.canvas().paste();
            });
            if (wrong(state, s.diagram->kivObjects().size() != before + 10)) break;
            s.diagram->setIsTransientObject(true);  // nothing of the teardown is written
        }
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScreenFirstPaste)->ArgNames({"objects"})->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
