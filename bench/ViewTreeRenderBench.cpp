// A window of 1024x768 points holding 1,000 coloured views (each with a child): a full redraw
// through the view tree against the same rectangles filled with raw Cairo, and a redraw of a
// small dirty area, which only the views under it take part in.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/graphics/ImageContext.h"
#include "platform/ui/views/Window.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr int kColumns = 40, kRows = 25;

struct Scene {
    std::shared_ptr<Window> window;
    std::vector<std::pair<Rect, gfx::Color>> fills;  // the same drawing, in window coordinates
};

Scene makeScene() {
    Scene s;
    s.window = std::make_shared<Window>(Rect{0, 0, 1024, 768});
    s.window->setBackgroundColor(gfx::Color::white(1));
    s.fills.emplace_back(s.window->bounds(), gfx::Color::white(1));
    for (int i = 0; i < kColumns * kRows; ++i) {
        Rect f{(i % kColumns) * 25.6 + 2, (i / kColumns) * 30.72 + 2, 21, 26};
        gfx::Color c = gfx::Color::rgba(0.2 + (i % 7) * 0.1, 0.5, 0.9 - (i % 5) * 0.1);
        auto v = std::make_shared<View>(f);
        v->setBackgroundColor(c);
        auto child = std::make_shared<View>(Rect{4, 4, 13, 18});
        child->setBackgroundColor(gfx::Color::white(0.95));
        v->addSubview(child);
        s.window->addSubview(v);
        s.fills.emplace_back(f, c);
        s.fills.emplace_back(Rect{f.x + 4, f.y + 4, 13, 18}, gfx::Color::white(0.95));
    }
    return s;
}

void BM_ViewTreeFullRedraw(benchmark::State& state) {
    Scene s = makeScene();
    gfx::ImageContext ctx({1024, 768}, 1, true);
    for (auto _ : state) {
        s.window->draw(ctx, s.window->bounds());
        benchmark::DoNotOptimize(ctx.pixel(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * kColumns * kRows * 2);
}
BENCHMARK(BM_ViewTreeFullRedraw)->Unit(benchmark::kMillisecond);

void BM_RawCairoSameRectangles(benchmark::State& state) {
    Scene s = makeScene();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 768);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        for (const auto& [r, c] : s.fills) {
            cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
            cairo_fill(cr);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[0]);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations() * kColumns * kRows * 2);
}
BENCHMARK(BM_RawCairoSameRectangles)->Unit(benchmark::kMillisecond);

// One view changed: the host redraws the window's dirty area only.
void BM_ViewTreeDirtyAreaRedraw(benchmark::State& state) {
    Scene s = makeScene();
    gfx::ImageContext ctx({1024, 768}, 1, true);
    s.window->makeKeyAndVisible();
    s.window->prepareForDisplay();
    View* target = s.window->subviews()[kColumns * 12 + 20].get();
    for (auto _ : state) {
        target->setNeedsDisplay();
        Rect area = s.window->prepareForDisplay();
        s.window->draw(ctx, area);
        benchmark::DoNotOptimize(area);
    }
}
BENCHMARK(BM_ViewTreeDirtyAreaRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
