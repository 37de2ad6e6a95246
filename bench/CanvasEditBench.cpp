// Cut and paste on the canvas, and their undo: a selection of 100 or 1,000 objects (whole
// rows of a grid, linked to their right and lower neighbours) cut from a diagram of 1,000,
// 10,000 or 100,000 objects and pasted back where it was, then both steps undone. Each step reports CPU
// milliseconds and CPU microseconds per selected object ("us_per_selected"); a step that
// grows with the selection and not with the diagram keeps "us_per_selected" flat from the
// smaller diagram to the larger one.
#include <benchmark/benchmark.h>

#include "bench/CpuTime.h"
#include "canvas/view/kivDiagView.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "execution/kivTaskQueueManager.h"
#include "objects/kivProcess.h"
#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "tests/canvas/QuietDiagViewDelegate.h"

namespace {

constexpr int kEditColumns = 100;

// The canvas only needs a screen that does nothing.
using CutPasteScreen = canvastest::QuietDiagViewDelegate;

struct EditScene {
    std::shared_ptr<kivDiagramm> diagram;
    std::vector<std::shared_ptr<kivObject>> objects;
    std::shared_ptr<kivDiagView> canvas;
};

// A grid of n processes, each linked to its right and lower neighbour, on a canvas in edit
// mode (no store: the rows are not the subject here).
EditScene buildEditScene(int n, CutPasteScreen& screen) {
    EditScene s;
    s.diagram = kivDiagramm::diagrammWithName(std::string("Edit"),
                                              platform::Rect{0, 0, 200.0 * kEditColumns + 100, 200.0 * n / kEditColumns + 200});
    s.objects.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double x = 22 + (i % kEditColumns) * 200.0, y = 62 + (i / kEditColumns) * 200.0;
        auto o = makeRecord<kivProcess>("Process " + std::to_string(i), platform::Rect{x, y, 150, 100});
        o->setKivID(static_cast<uint64_t>(i + 1));
        o->setKivGUID("guid-" + std::to_string(i));
        s.diagram->addObject(o);
        s.objects.push_back(o);
    }
    for (int i = 0; i < n; ++i) {
        if ((i + 1) % kEditColumns != 0 && i + 1 < n)
            s.diagram->addLink(kivLink::createWithFrom(s.objects[i], s.objects[i + 1]));
        if (i + kEditColumns < n) s.diagram->addLink(kivLink::createWithFrom(s.objects[i], s.objects[i + kEditColumns]));
    }
    s.canvas = kivDiagView::initWithDiagramm(s.diagram, &screen);
    s.canvas->edit();
    // What is built once and then kept, not what is measured: the index of places (the
    // canvas's first frame builds it on a screen), the kept reach of the content and the
    // numbered members (the first paste or new object), the completion index (the first
    // edit's completion check) and the task queues (the application's launch makes them).
    s.diagram->placementGrid();
    s.diagram->getfitSize();
    s.diagram->bestListOrderForRect(platform::Rect{});
    s.diagram->setIsNeedCheckStatus(true);
    s.diagram->checkCompleteStatusFull();
    kivTaskQueueManager::queueManager();
    return s;
}

void endCanvasEvent() { platform::RunLoop::main().runUntilIdle(); }

// Steps: 0 cut, 1 paste, 2 undo of the paste, 3 undo of the cut.
void BM_CanvasCutPasteUndo(benchmark::State& state) {
    const int selected = static_cast<int>(state.range(0));
    const int total = static_cast<int>(state.range(1));
    const int step = static_cast<int>(state.range(2));
    CutPasteScreen screen;
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EditScene s = buildEditScene(total, screen);
        auto set = kivObjectSet::setFor(s.diagram);
        for (int i = 0; i < selected; ++i) set->addObject(s.objects[static_cast<size_t>(i)]);
        set->resetFrame();
        const platform::Rect r = set->rect();
        s.canvas->setAncorPoint({r.x + r.width / 2, r.y});
        s.canvas->setSelection(set);
        endCanvasEvent();
        auto timed = [&](int which, auto&& fn) {
            if (which == step) {
                ms += benchtime::cpuMsOf(fn);
            } else {
                fn();
            }
            endCanvasEvent();
        };
        timed(0, [&] { s.canvas->cut(); });
        timed(1, [&] { s.canvas->paste(); });
        if (step >= 2) {
            timed(2, [&] { s.canvas->undoManager()->undo(); });
            if (step >= 3) timed(3, [&] { s.canvas->undoManager()->undo(); });
        }
        const size_t expected = static_cast<size_t>(step == 2 ? total - selected : total);
        const bool wrong = s.diagram->kivObjects().size() != expected;
        s = EditScene{};
        platform::resetProcessState();
        state.ResumeTiming();
        if (wrong) {
            state.SkipWithError("the diagram does not hold what the steps leave");
            break;
        }
    }
    const double perRun = ms / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = perRun;
    state.counters["us_per_selected"] = perRun * 1000.0 / selected;
}
BENCHMARK(BM_CanvasCutPasteUndo)
    ->ArgNames({"selected", "objects", "step"})
    ->ArgsProduct({{100, 1000}, {1000, 10000, 100000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
