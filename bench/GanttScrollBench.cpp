// The Gantt screen over a chain of 10,000 objects (each with a plan and a real bar) on a
// 1024x768 tablet screen: one frame after the panes scroll by one screen together, next to a
// full redraw of the screen. A frame draws only the window's dirty area, and the panes only
// the rows (and the arrows) near it, so a scroll costs the rows on screen, not the chart.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchTiming.h"
#include "bench/BenchStore.h"
#include "bench/ScreenFrames.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTiming.h"
#include "gantt/kivGanttCache.h"
#include "gantt/kivGanttViewController.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Window.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr int kGanttRows = 10000;
constexpr double kChartStart = 1.7e9;

struct GanttScrollScene : bench::ScreenFrames {
    bench::Home home{"plenvio-gantt-scroll-bench"};
    std::shared_ptr<AppDelegate_Base> store = bench::openStore();
    std::shared_ptr<kivDiagramm> diagram;
    std::shared_ptr<kivGanttViewController> screen;

    GanttScrollScene() {
        Animations::setEnabled(false);
        Device::setIdiom(Idiom::Tablet);
        Device::setScreenSize({1024, 768});
        diagram = kivDiagramm::diagrammWithName(std::string("Long plan"), Rect{0, 0, 2000, 2000});
        std::shared_ptr<kivObject> previous;
        for (int i = 0; i < kGanttRows; ++i) {
            auto o = kivObject::kivObjectByType(ObjectTypeCommonProcess);
            o->setRect(Rect{static_cast<double>(i % 100) * 20, 0, 120, 80});
            o->setName("Task " + std::to_string(i + 1));
            diagram->addObject(o);
            const double start = kChartStart + i * 3600.0;
            o->setPlanTiming(bench::timing(o, kivTiming::kPlan, start, start + 8 * 3600, 0));
            o->setRealTiming(bench::timing(o, kivTiming::kReal, start, start + 9 * 3600, 1));
            if (previous) diagram->addLink(kivLink::createWithFrom(previous, o));
            previous = o;
        }
        screen = kivRootViewController::initWithDiagramm<kivGanttViewController>(diagram);
        show(screen);
    }
};

void BM_GanttScrollOneScreen(benchmark::State& state) {
    GanttScrollScene s;
    auto& graph = *s.screen->graphScrollView();
    const double step = graph.bounds().height;
    double y = 0, dir = 1;
    for (auto _ : state) {
        if (y + dir * step > graph.maximumContentOffset().y || y + dir * step < 0) dir = -dir;
        y += dir * step;
        graph.setContentOffset({graph.contentOffset().x, y});
        s.frame();
    }
    state.counters["rows"] = kGanttRows;
}
BENCHMARK(BM_GanttScrollOneScreen)->Unit(benchmark::kMillisecond);

// The whole screen drawn again, unchanged.
void BM_GanttFullScreenRedraw(benchmark::State& state) {
    GanttScrollScene s;
    for (auto _ : state) {
        s.window->draw(s.ctx, s.window->bounds());
        benchmark::DoNotOptimize(s.ctx.pixel(0, 0));
    }
}
BENCHMARK(BM_GanttFullScreenRedraw)->Unit(benchmark::kMillisecond);

// The whole chart's graph, every row and arrow, as the panes drew it without the band.
void BM_GanttWholeGraphRedraw(benchmark::State& state) {
    GanttScrollScene s;
    auto& cache = *s.screen->ganttCache();
    gfx::ImageContext big({cache.scaleWidth(), 2000}, 0.25, true);
    for (auto _ : state) {
        cache.drawGraph(big, 0);
        benchmark::DoNotOptimize(big.pixel(0, 0));
    }
}
BENCHMARK(BM_GanttWholeGraphRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
