// What a user feels on a large diagram that has run: the diagram screen over 1,000, 10,000
// and 100,000 objects in a grid of 100 columns (each linked to its right neighbour, the
// links routed), with run-state shading on and every other object done.
//
// BM_SizeScrollFrame: one frame after scrolling by one screen (a 1024x768 tablet screen);
//   the target is under 8 ms at 10,000 and flat from 1,000 to 100,000.
// BM_SizeRunStepFrame: one object's run moves on (a done object runs again, then is done
//   again), then a frame: the regions are made again after a change of the run state.
// BM_SizeWholeCanvas: the whole canvas drawn, tile by tile through one screen-sized image at
//   a quarter of its size; "us_per_object" stays flat when drawing is linear.
// BM_SizeEdit*: one edit of the model as the canvas makes it (a new object, a move, a
//   deletion, a new link and its deletion); the target is independent of the size, under
//   0.3 ms at 10,000 and 100,000.
// Times are CPU time.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "bench/ScreenFrames.h"
#include "canvas/layers/kivDiagObjectLayer.h"
#include "canvas/screens/kivDiagViewController.h"
#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTaskQueueManager.h"
#include "execution/kivTiming.h"
#include "objects/kivProcess.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Window.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr int kColumns = 100;
constexpr double kCellW = 200, kCellH = 160;

// A grid of processes, each linked to its right neighbour; with `halfDone` every other one
// is done. The links
// are routed before they join the diagram: between neighbours nothing is in the way, and the
// router's obstacle search would make the setup of the large grids slow.
std::shared_ptr<kivDiagramm> buildRunGrid(int n, bool halfDone) {
    const int rows = (n + kColumns - 1) / kColumns;
    auto d = kivDiagramm::diagrammWithName(std::string("Size"), Rect{0, 0, kColumns * kCellW + 40, rows * kCellH + 100});
    std::vector<std::shared_ptr<kivObject>> objects;
    objects.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto o = makeRecord<kivProcess>("Task " + std::to_string(i + 1),
                                        Rect{32 + (i % kColumns) * kCellW, 72 + (i / kColumns) * kCellH, 120, 90});
        if (halfDone && i % 2 == 0) {
            auto t = std::make_shared<kivTiming>();
            t->setObject(o);  // as a run's timing knows its object
            t->setProgress(1.0f);
            o->setRealTiming(t);
        }
        d->addObject(o, true);
        objects.push_back(o);
    }
    for (int i = 0; i + 1 < n; ++i) {
        if (i % kColumns == kColumns - 1) continue;
        auto link = kivLink::createWithFrom(objects[static_cast<size_t>(i)], objects[static_cast<size_t>(i + 1)]);
        link->resetLink();
        d->addLink(link);
    }
    return d;
}

struct Screen : bench::ScreenFrames {
    bench::Home home{"plenvio-size-bench"};
    std::shared_ptr<AppDelegate_Base> store = bench::openStore();
    std::shared_ptr<kivDiagramm> diagram;
    std::shared_ptr<kivDiagViewController> screen;

    explicit Screen(int n) {
        Animations::setEnabled(false);
        Device::setIdiom(Idiom::Tablet);
        Device::setScreenSize({1024, 768});
        kivObject::setTimingMode(0);
        kivObject::setTacticalColoring(true);
        diagram = buildRunGrid(n, true);
        screen = kivRootViewController::initWithDiagramm<kivDiagViewController>(diagram);
        show(screen);
    }
};

void perObject(benchmark::State& state, double cpuMs) {
    const double perRun = cpuMs / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = perRun;
    state.counters["us_per_object"] = perRun * 1000.0 / static_cast<double>(state.range(0));
}

void BM_SizeScrollFrame(benchmark::State& state) {
    Screen s(static_cast<int>(state.range(0)));
    auto* scroll = s.screen->scrollView();
    const double step = scroll->bounds().height - scroll->contentInset().top;
    double y = scroll->contentOffset().y, dir = 1, ms = 0;
    for (auto _ : state) {
        if (y + dir * step > scroll->maximumContentOffset().y || y + dir * step < scroll->minimumContentOffset().y) dir = -dir;
        y += dir * step;
        ms += benchtime::cpuMsOf([&] {
            scroll->setContentOffset({scroll->contentOffset().x, y});
            s.frame();
        });
    }
    state.counters["cpu_ms"] = ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SizeScrollFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SizeRunStepFrame(benchmark::State& state) {
    Screen s(static_cast<int>(state.range(0)));
    // A done object in the middle of the screen's first rows.
    auto o = s.diagram->kivObjects()[2];
    double ms = 0;
    float progress = 0.5f;
    for (auto _ : state) {
        ms += benchtime::cpuMsOf([&] {
            o->realTiming()->setProgress(progress);
            s.screen->diagView()->objectLayer()->setNeedsDisplay();
            s.frame();
        });
        progress = progress < 1.0f ? 1.0f : 0.5f;
    }
    state.counters["cpu_ms"] = ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SizeRunStepFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SizeWholeCanvas(benchmark::State& state) {
    Screen s(static_cast<int>(state.range(0)));
    auto canvas = s.screen->diagView();
    const Rect whole = canvas->bounds();
    constexpr double kTileW = 4096, kTileH = 3072;  // a 1024x768 image at a quarter
    gfx::ImageContext tile({kTileW, kTileH}, 0.25, true);
    double ms = 0;
    for (auto _ : state) {
        ms += benchtime::cpuMsOf([&] {
            for (double y = whole.y; y < whole.maxY(); y += kTileH) {
                for (double x = whole.x; x < whole.maxX(); x += kTileW) {
                    const Rect part{x, y, kTileW, kTileH};
                    tile.save();
                    tile.translate(-x, -y);
                    tile.clipToRect(part);
                    canvas->drawRect(tile, part);
                    canvas->objectLayer()->drawRect(tile, part);
                    tile.restore();
                }
            }
            benchmark::DoNotOptimize(tile.pixel(0, 0));
        });
    }
    perObject(state, ms);
}
BENCHMARK(BM_SizeWholeCanvas)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The model without a screen, for the edits: a diagram that has not run, saved as autosave
// would have saved it, with the task queues made as the application's launch makes them (a
// first edit would otherwise pay for both).
struct Model {
    bench::Home home{"plenvio-size-edit-bench"};
    std::shared_ptr<AppDelegate_Base> store = bench::openStore();
    std::shared_ptr<kivDiagramm> diagram;
    // Without `launched` the diagram is neither saved nor are the queues made.
    explicit Model(int n, bool launched = true) {
        kivObject::setTimingMode(0);
        diagram = buildRunGrid(n, false);
        if (!launched) return;
        store->save();
        kivTaskQueueManager::queueManager();
        // The indexes an edit keeps (places, completion, look-ups) are built once, by the
        // first frame of the canvas or the first edit; that is not what is measured.
        diagram->placementGrid();
        auto first = makeRecord<kivProcess>("First", Rect{400, diagram->rect().maxY() - 95, 120, 90});
        diagram->addNewObject(first);
        diagram->deleteObject(first);
    }
    std::shared_ptr<kivObject> object(int i) const { return diagram->kivObjects()[static_cast<size_t>(i)]; }
};

void reportEdit(benchmark::State& state, double ms, const char* name) {
    state.counters[name] = ms / static_cast<double>(state.iterations());
}

// A new object below the grid, then its deletion.
void BM_SizeEditAddDeleteObject(benchmark::State& state) {
    Model m(static_cast<int>(state.range(0)));
    const Rect below{400, m.diagram->rect().maxY() - 95, 120, 90};
    double addMs = 0, deleteMs = 0;
    for (auto _ : state) {
        auto o = makeRecord<kivProcess>("New", below);
        addMs += benchtime::cpuMsOf([&] { m.diagram->addNewObject(o); });
        deleteMs += benchtime::cpuMsOf([&] { m.diagram->deleteObject(o); });
    }
    reportEdit(state, addMs, "add_ms");
    reportEdit(state, deleteMs, "delete_ms");
}
BENCHMARK(BM_SizeEditAddDeleteObject)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(50);

// One object in the middle of the grid moved by a grid step and back, snapped, with its links.
void BM_SizeEditMoveObject(benchmark::State& state) {
    Model m(static_cast<int>(state.range(0)));
    auto o = m.object(static_cast<int>(state.range(0)) / 2 + kColumns / 2);
    double ms = 0, shift = 20;
    for (auto _ : state) {
        ms += benchtime::cpuMsOf([&] { m.diagram->sizeObject(o, o->rect().offset(0, shift), true, nullptr); });
        shift = -shift;
    }
    reportEdit(state, ms, "move_ms");
}
BENCHMARK(BM_SizeEditMoveObject)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(50);

// A new link between two objects of the middle row, then its deletion.
void BM_SizeEditAddDeleteLink(benchmark::State& state) {
    Model m(static_cast<int>(state.range(0)));
    const int mid = static_cast<int>(state.range(0)) / 2;
    auto from = m.object(mid), to = m.object(mid + kColumns);
    double addMs = 0, deleteMs = 0;
    for (auto _ : state) {
        auto link = kivLink::createWithFrom(from, to);
        addMs += benchtime::cpuMsOf([&] { m.diagram->addNewLink(link); });
        deleteMs += benchtime::cpuMsOf([&] { m.diagram->deleteLink(link); });
    }
    reportEdit(state, addMs, "add_ms");
    reportEdit(state, deleteMs, "delete_ms");
}
BENCHMARK(BM_SizeEditAddDeleteLink)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(50);

// The task queues made over a store whose large diagram has not been saved yet (what the
// first edit that runs an object paid before the queues were made at launch): the diagram's
// rows are written first. "cpu_ms" is CPU time; the benchmark's own time includes the disk.
void BM_SizeFirstQueueSetup(benchmark::State& state) {
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<Model>(static_cast<int>(state.range(0)), false);
        state.ResumeTiming();
        ms += benchtime::cpuMsOf([&] { kivTaskQueueManager::queueManager(); });
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SizeFirstQueueSetup)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
