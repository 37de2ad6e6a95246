// A drag of one object across a diagram of 10,000 objects (and 1,000 for comparison) on the
// diagram screen of a 1024x768 tablet: the time of one touch-move event - the touch machine's
// hit test, the placement check of the moved frame, the object and its links applied - and of
// the frame that redraws the dirty area after it, next to the frame budget of 16 ms.
// The finger sweeps to and fro over the visible part of the canvas along a free corridor
// between two full rows, so every move is checked against neighbours and is accepted; the
// counter object_moved_pt says how far the object really followed per event.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "canvas/screens/kivDiagViewController.h"
#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "platform/graphics/ImageContext.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Window.h"

namespace {

constexpr double kDragCellW = 170, kDragCellH = 150;
constexpr double kFrameBudgetMs = 16;

struct DragScene {
    bench::Home home{"plenvio-drag-bench"};
    std::shared_ptr<AppDelegate_Base> store = bench::openStore();
    platform::host::HeadlessHost host;
    std::shared_ptr<kivDiagramm> diagram;
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<kivDiagViewController> screen;
    std::shared_ptr<kivObject> dragged;
    platform::gfx::ImageContext ctx{{1024, 768}, 1, true};

    explicit DragScene(int count) {
        using namespace platform;
        using namespace platform::ui;
        Animations::setEnabled(false);
        Device::setIdiom(Idiom::Tablet);
        Device::setScreenSize({1024, 768});
        const int columns = 100, rows = count / columns;
        diagram = kivDiagramm::diagrammWithName(std::string("Large"),
                                                Rect{0, 0, columns * kDragCellW + 40, rows * kDragCellH + 80});
        // Row 2 is a free corridor holding only the dragged object, so it travels freely between
        // the full rows above and below, whose placement it is checked against.
        const int corridor = 2;
        std::vector<std::shared_ptr<kivObject>> objects(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            if (i / columns == corridor && i % columns != 1) continue;
            auto o = kivObject::kivObjectByType(ObjectTypeCommonProcess);
            o->setRect(Rect{32 + (i % columns) * kDragCellW, 72 + (i / columns) * kDragCellH, 120, 90});
            o->setName("Task " + std::to_string(i + 1));
            diagram->addObject(o);
            objects[static_cast<size_t>(i)] = o;
        }
        for (int i = 0; i + 1 < count; ++i) {
            if (i % columns == columns - 1 || !objects[i] || !objects[i + 1]) continue;
            auto link = kivLink::createWithFrom(objects[i], objects[i + 1]);
            diagram->addLink(link);
            link->resetLink();
        }
        dragged = objects[static_cast<size_t>(corridor * columns + 1)];
        window = std::make_shared<Window>(Rect{0, 0, 1024, 768});
        screen = kivRootViewController::initWithDiagramm<kivDiagViewController>(diagram);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        screen->diagView()->edit();
        host.runUntilIdle();
        window->draw(ctx, window->prepareForDisplay());
    }
    platform::Point onScreen(platform::Point canvasPoint) const {
        return screen->diagView()->convertPoint(canvasPoint, nullptr);
    }
    void frame() {
        const platform::Rect area = window->prepareForDisplay();
        window->draw(ctx, area);
        benchmark::DoNotOptimize(ctx.pixel(0, 0));
    }
};

// range(0): objects in the diagram.
void BM_CanvasDragMove(benchmark::State& state) {
    DragScene s(static_cast<int>(state.range(0)));
    const platform::Rect r = s.dragged->rect();
    platform::Point finger = s.onScreen({r.x + r.width / 2, r.y + r.height / 2});
    // Select, then press again and hold past the touch delay.
    s.host.tap(finger);
    s.host.touchDown(finger);
    s.host.advance(0.2);
    if (s.screen->diagView()->editedObject() != s.dragged) {
        state.SkipWithError("the object was not selected");
        return;
    }
    double dir = 1;
    double moveMs = 0, frameMs = 0;
    // Where the object went: a drag that moves nothing measures nothing.
    double travelled = 0;
    platform::Rect last = s.dragged->rect();
    for (auto _ : state) {
        if (finger.x + dir * 7 > 950 || finger.x + dir * 7 < 80) dir = -dir;
        finger.x += dir * 7;
        moveMs += benchtime::cpuMsOf([&] {
            s.host.touchMove(finger);
            s.host.runUntilIdle();
        });
        frameMs += benchtime::cpuMsOf([&] { s.frame(); });
        travelled += std::abs(s.dragged->rect().x - last.x);
        last = s.dragged->rect();
    }
    s.host.touchUp(finger);
    s.host.runUntilIdle();
    const auto n = static_cast<double>(state.iterations());
    state.counters["move_cpu_ms"] = moveMs / n;
    state.counters["frame_cpu_ms"] = frameMs / n;
    state.counters["budget_ms"] = kFrameBudgetMs;
    state.counters["object_moved_pt"] = travelled / n;
    state.counters["share_of_budget"] = (moveMs + frameMs) / n / kFrameBudgetMs;
}
BENCHMARK(BM_CanvasDragMove)->ArgName("objects")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
