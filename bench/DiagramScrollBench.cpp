// The diagram screen over a diagram of 1,000 objects and 975 links on a 1024x768 tablet
// screen: one frame after scrolling by one screen, one frame after a zoom step, next to a
// full redraw of the screen and of the whole canvas (every object drawn). A frame draws only
// the window's dirty area, and the object layer only the objects that meet it.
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
#include "platform/graphics/ImageContext.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Window.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr int kColumns = 40, kRows = 25;  // 1,000 objects
constexpr double kCellW = 170, kCellH = 150;

struct Scene : bench::ScreenFrames {
    bench::Home home{"plenvio-scroll-bench"};
    std::shared_ptr<AppDelegate_Base> store = bench::openStore();
    std::shared_ptr<kivDiagramm> diagram;
    std::shared_ptr<kivDiagViewController> screen;

    Scene() {
        Animations::setEnabled(false);
        Device::setIdiom(Idiom::Tablet);
        Device::setScreenSize({1024, 768});
        diagram = kivDiagramm::diagrammWithName(std::string("Large"),
                                                Rect{0, 0, kColumns * kCellW + 40, kRows * kCellH + 80});
        std::vector<std::shared_ptr<kivObject>> objects;
        for (int i = 0; i < kColumns * kRows; ++i) {
            // A typed object: the plain base class has no face of its own to draw.
            auto o = kivObject::kivObjectByType(ObjectTypeCommonProcess);
            o->setRect(Rect{32 + (i % kColumns) * kCellW, 72 + (i / kColumns) * kCellH, 120, 90});
            o->setName("Task " + std::to_string(i + 1));
            diagram->addObject(o);
            objects.push_back(o);
        }
        // A link to the right-hand neighbour along each row.
        for (int i = 0; i < kColumns * kRows; ++i) {
            if (i % kColumns == kColumns - 1) continue;
            auto link = kivLink::createWithFrom(objects[i], objects[i + 1]);
            diagram->addLink(link);
            link->resetLink();  // routed, so it has a line to draw
        }
        screen = kivRootViewController::initWithDiagramm<kivDiagViewController>(diagram);
        show(screen);
    }
};

void BM_DiagramScrollOneScreen(benchmark::State& state) {
    Scene s;
    auto* scroll = s.screen->scrollView();
    const double step = scroll->bounds().height - scroll->contentInset().top;
    double y = scroll->contentOffset().y;
    double dir = 1;
    for (auto _ : state) {
        if (y + dir * step > scroll->maximumContentOffset().y || y + dir * step < scroll->minimumContentOffset().y) dir = -dir;
        y += dir * step;
        scroll->setContentOffset({scroll->contentOffset().x, y});
        s.frame();
    }
    state.counters["objects"] = kColumns * kRows;
}
BENCHMARK(BM_DiagramScrollOneScreen)->Unit(benchmark::kMillisecond);

void BM_DiagramZoomStep(benchmark::State& state) {
    Scene s;
    auto* scroll = s.screen->scrollView();
    const double lo = scroll->minimumZoomScale(), hi = scroll->maximumZoomScale();
    double scale = 1, factor = 0.8;
    for (auto _ : state) {
        if (scale * factor < lo || scale * factor > hi) factor = 1 / factor;
        scale *= factor;
        scroll->setZoomScale(scale);
        s.frame();
    }
}
BENCHMARK(BM_DiagramZoomStep)->Unit(benchmark::kMillisecond);

// The whole screen drawn again, unchanged.
void BM_DiagramFullScreenRedraw(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        s.window->draw(s.ctx, s.window->bounds());
        benchmark::DoNotOptimize(s.ctx.pixel(0, 0));
    }
}
BENCHMARK(BM_DiagramFullScreenRedraw)->Unit(benchmark::kMillisecond);

// Every object and link of the canvas drawn, at a quarter of its size.
void BM_DiagramWholeCanvasRedraw(benchmark::State& state) {
    Scene s;
    auto canvas = s.screen->diagView();
    const Rect whole = canvas->bounds();
    gfx::ImageContext big(whole.size(), 0.25, true);
    for (auto _ : state) {
        canvas->drawRect(big, whole);
        canvas->objectLayer()->drawRect(big, whole);
        benchmark::DoNotOptimize(big.pixel(0, 0));
    }
}
BENCHMARK(BM_DiagramWholeCanvasRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
