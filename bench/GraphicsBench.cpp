// 1,000 labelled rounded rectangles into a 2048x1536 image: through the drawing context and
// through raw Cairo and Pango, in the same run, with the ratios between them: cold (every
// label shaped afresh on both sides), cached against raw shaping afresh, and cached against
// raw keeping its layouts (the same text reuse on both sides).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "bench/CpuTime.h"
#include "bench/RawCairoTarget.h"
#include "platform/graphics/ImageContext.h"

using namespace platform;
using namespace platform::gfx;

namespace {

constexpr int kWidth = 2048, kHeight = 1536, kCount = 1000;

struct Box {
    Rect rect;
    Color fill;
    std::string label;
};

const std::vector<Box>& boxes() {
    static const std::vector<Box> all = [] {
        std::vector<Box> v;
        for (int i = 0; i < kCount; ++i) {
            double x = (i % 25) * 81.0 + 4, y = (i / 25) * 38.0 + 4;
            v.push_back({Rect{x, y, 76, 32}, Color::rgba(0.3 + (i % 7) * 0.1, 0.6, 0.9 - (i % 5) * 0.1),
                         "Task " + std::to_string(i + 1) + " review"});
        }
        return v;
    }();
    return all;
}

void drawWithContext(Context& ctx, const Font& font) {
    ctx.setFillColor(Color::white(1));
    ctx.fillRect(Rect{0, 0, kWidth, kHeight});
    ctx.setStrokeColor(Color::white(0.2));
    ctx.setLineWidth(1);
    for (const Box& b : boxes()) {
        ctx.setFillColor(b.fill);
        ctx.beginPath();
        ctx.addRoundedRect(b.rect, 6);
        ctx.fillStroke();
        ctx.drawText(b.label, b.rect.inset(3, 8), font, Color::black(), TextAlignment::Center,
                     LineBreakMode::TruncateTail);
    }
}

// What a direct Cairo and Pango program would do, one layout per label.
void drawRaw(cairo_t* cr, PangoContext* pango, PangoFontDescription* font) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1);
    for (const Box& b : boxes()) {
        Rect r = b.rect;
        double rad = 6;
        cairo_new_sub_path(cr);
        cairo_arc(cr, r.maxX() - rad, r.minY() + rad, rad, -M_PI / 2, 0);
        cairo_arc(cr, r.maxX() - rad, r.maxY() - rad, rad, 0, M_PI / 2);
        cairo_arc(cr, r.minX() + rad, r.maxY() - rad, rad, M_PI / 2, M_PI);
        cairo_arc(cr, r.minX() + rad, r.minY() + rad, rad, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, b.fill.r, b.fill.g, b.fill.b, b.fill.a);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.2, 0.2, 0.2, 1);
        cairo_stroke(cr);

        PangoLayout* layout = pango_layout_new(pango);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, b.label.data(), static_cast<int>(b.label.size()));
        pango_layout_set_width(layout, static_cast<int>((r.width - 6) * PANGO_SCALE));
        pango_layout_set_height(layout, static_cast<int>((r.height - 16) * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, r.x + 3, r.y + 8);
        pango_cairo_show_layout(cr, layout);
        cairo_new_path(cr);
        g_object_unref(layout);
    }
}

// The same with each label's layout made once and kept, as the context keeps its layouts:
// the baseline for a redraw with warm text.
void drawRawReusing(cairo_t* cr, std::vector<PangoLayout*>& layouts, PangoContext* pango, PangoFontDescription* font) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1);
    const auto& all = boxes();
    if (layouts.empty()) {
        for (const Box& b : all) {
            PangoLayout* layout = pango_layout_new(pango);
            pango_layout_set_font_description(layout, font);
            pango_layout_set_text(layout, b.label.data(), static_cast<int>(b.label.size()));
            pango_layout_set_width(layout, static_cast<int>((b.rect.width - 6) * PANGO_SCALE));
            pango_layout_set_height(layout, static_cast<int>((b.rect.height - 16) * PANGO_SCALE));
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
            layouts.push_back(layout);
        }
    }
    for (size_t i = 0; i < all.size(); ++i) {
        const Box& b = all[i];
        Rect r = b.rect;
        double rad = 6;
        cairo_new_sub_path(cr);
        cairo_arc(cr, r.maxX() - rad, r.minY() + rad, rad, -M_PI / 2, 0);
        cairo_arc(cr, r.maxX() - rad, r.maxY() - rad, rad, 0, M_PI / 2);
        cairo_arc(cr, r.minX() + rad, r.maxY() - rad, rad, M_PI / 2, M_PI);
        cairo_arc(cr, r.minX() + rad, r.minY() + rad, rad, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, b.fill.r, b.fill.g, b.fill.b, b.fill.a);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.2, 0.2, 0.2, 1);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, r.x + 3, r.y + 8);
        pango_cairo_show_layout(cr, layouts[i]);
        cairo_new_path(cr);
    }
}

struct Raw {
    benchraw::RawCairoTarget target{kWidth, kHeight};
    cairo_surface_t* surface = target.surface;
    cairo_t* cr = target.cr;
    PangoContext* pango = target.pango;
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 11px");
    std::vector<PangoLayout*> kept;
    Raw() = default;
    ~Raw() {
        for (PangoLayout* l : kept) g_object_unref(l);
        pango_font_description_free(font);
    }
    void draw() {
        drawRaw(cr, pango, font);
        cairo_surface_flush(surface);
    }
    void drawReusing() {
        drawRawReusing(cr, kept, pango, font);
        cairo_surface_flush(surface);
    }
};

// CPU time: wall-time ratios swing with the machine's load.
template <class F>
double millis(F&& f) {
    return benchtime::cpuMsOf(std::forward<F>(f));
}

void BM_GraphicsLabelsContext(benchmark::State& state) {
    ImageContext ctx(Size{kWidth, kHeight}, 1, true);
    Font font = Font::systemFont(11);
    for (auto _ : state) {
        drawWithContext(ctx, font);
        benchmark::DoNotOptimize(ctx.pixel(10, 10));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_GraphicsLabelsContext)->Unit(benchmark::kMillisecond);

// Every label shaped afresh, as the raw baseline does: the context's own overhead.
void BM_GraphicsLabelsContextColdCache(benchmark::State& state) {
    ImageContext ctx(Size{kWidth, kHeight}, 1, true);
    Font font = Font::systemFont(11);
    for (auto _ : state) {
        clearTextLayoutCache();
        drawWithContext(ctx, font);
        benchmark::DoNotOptimize(ctx.pixel(10, 10));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_GraphicsLabelsContextColdCache)->Unit(benchmark::kMillisecond);

void BM_GraphicsLabelsRawCairoPango(benchmark::State& state) {
    Raw raw;
    for (auto _ : state) raw.draw();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_GraphicsLabelsRawCairoPango)->Unit(benchmark::kMillisecond);

// Both in one run, alternating, so machine load hits them alike; the counters give each
// full redraw's time and context / raw.
void BM_GraphicsLabelsRatio(benchmark::State& state) {
    ImageContext ctx(Size{kWidth, kHeight}, 1, true);
    Font font = Font::systemFont(11);
    Raw raw;
    double contextMs = 0, coldMs = 0, rawMs = 0, rawReuseMs = 0;
    raw.drawReusing();  // its layouts made, as the context's are after its first frame
    for (auto _ : state) {
        contextMs += millis([&] {
            drawWithContext(ctx, font);
            benchmark::DoNotOptimize(ctx.pixel(10, 10));
        });
        clearTextLayoutCache();
        coldMs += millis([&] {
            drawWithContext(ctx, font);
            benchmark::DoNotOptimize(ctx.pixel(10, 10));
        });
        rawMs += millis([&] { raw.draw(); });
        rawReuseMs += millis([&] { raw.drawReusing(); });
    }
    double n = static_cast<double>(state.iterations());
    state.counters["context_ms"] = contextMs / n;  // full redraw, layouts cached
    state.counters["cold_ms"] = coldMs / n;        // full redraw, every label shaped afresh
    state.counters["raw_ms"] = rawMs / n;
    state.counters["raw_reuse_ms"] = rawReuseMs / n;  // full redraw, raw layouts kept
    state.counters["ratio"] = contextMs / rawMs;
    state.counters["cold_ratio"] = coldMs / rawMs;
    state.counters["reuse_ratio"] = contextMs / rawReuseMs;  // cached against kept, like for like
}
BENCHMARK(BM_GraphicsLabelsRatio)->Unit(benchmark::kMillisecond);

}  // namespace
