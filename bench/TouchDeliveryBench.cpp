// Touch handling in a window of 1,000 views: hit testing alone, and a whole drag (down, 20
// moves, up) through the window with a pan recognizer watching, as the hosts deliver it.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/views/Window.h"

using namespace platform;
using namespace platform::ui;

namespace {

std::shared_ptr<Window> makeWindow() {
    auto window = std::make_shared<Window>(Rect{0, 0, 1024, 768});
    window->setHidden(false);  // shown, as the key window is
    for (int i = 0; i < 1000; ++i) {
        auto v = std::make_shared<View>(Rect{(i % 40) * 25.6, (i / 40) * 30.72, 24, 28});
        v->addSubview(std::make_shared<View>(Rect{2, 2, 20, 20}));
        window->addSubview(v);
    }
    return window;
}

void BM_HitTest(benchmark::State& state) {
    auto window = makeWindow();
    double x = 0;
    for (auto _ : state) {
        x = x > 1000 ? 0 : x + 7.3;
        benchmark::DoNotOptimize(window->hitTest({x, 300}));
    }
}
BENCHMARK(BM_HitTest);

void BM_DragWithPanRecognizer(benchmark::State& state) {
    auto window = makeWindow();
    auto pan = std::make_shared<PanGestureRecognizer>();
    int changes = 0;
    pan->addAction([&](GestureRecognizer&) { ++changes; });
    window->addGestureRecognizer(pan);
    double t = 0;
    for (auto _ : state) {
        window->sendTouches({{1, TouchPhase::Began, {100, 100}}}, t += 0.01);
        for (int i = 1; i <= 20; ++i) window->sendTouches({{1, TouchPhase::Moved, {100.0 + 5 * i, 100}}}, t += 0.01);
        window->sendTouches({{1, TouchPhase::Ended, {200, 100}}}, t += 0.01);
    }
    benchmark::DoNotOptimize(changes);
    state.SetItemsProcessed(state.iterations() * 22);
}
BENCHMARK(BM_DragWithPanRecognizer);

}  // namespace
