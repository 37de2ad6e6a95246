// The Gantt chart of a diagram of 2,500 to 10,000 objects (a chain, each with a plan and a
// real run, the real runs of the first half done): building its rows and scale, and drawing
// the whole chart (scale band and the graph of all rows with their arrows and labels) into a
// 614x4096 image. Next to the drawing, raw Cairo and Pango draw the same rectangles, paths
// and texts (the operations of the chart's drawing, recorded once and replayed), so the ratio
// shows what the model and the drawing layer add. Both should grow linearly with the rows.
// The chart as PDF pages is measured too, also as a user prints it: with a store open, the
// settings tone the names and the bars (the default) in the colours of each task's groups.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchStore.h"
#include "bench/BenchTiming.h"
#include "bench/CpuTime.h"
#include "bench/RawCairoTarget.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTiming.h"
#include "gantt/kivGanttCache.h"
#include "objects/kivGroup.h"
#include "objects/kivProcess.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/graphics/Text.h"

namespace {

constexpr int kGanttWidth = 614, kGanttHeight = 4096;
constexpr double kGanttStart = 1.7e9;

struct GanttScene {
    std::shared_ptr<kivDiagramm> diagram;
    std::vector<platform::gfx::RecordedOp> ops;  // the chart's drawing, for the raw baseline
};

void drawGanttChart(platform::gfx::Context& ctx, kivGanttCache& cache) {
    ctx.setFillColor(platform::gfx::Color::white(1));
    ctx.fillRect(platform::Rect{0, 0, kGanttWidth, kGanttHeight});
    cache.drawScale(ctx);
    ctx.save();
    ctx.translate(0, 42);
    cache.drawGraph(ctx);
    ctx.restore();
}

// A chain of n tasks, each planned and the first half run.
std::shared_ptr<kivDiagramm> ganttDiagram(int64_t n) {
    auto d = kivDiagramm::diagrammWithName(std::string("Gantt"), platform::Rect{0, 0, 2000, 2000});
    std::shared_ptr<kivObject> previous;
    for (int64_t i = 0; i < n; ++i) {
        auto o = makeRecord<kivProcess>("Task " + std::to_string(i + 1),
                                        platform::Rect{static_cast<double>(i % 100) * 20, 0, 120, 80});
        d->addObject(o);
        const double start = kGanttStart + static_cast<double>(i) * 3600;
        o->setPlanTiming(bench::timing(o, kivTiming::kPlan, start, start + 8 * 3600, 0));
        if (i < n / 2) {
            o->setRealTiming(bench::timing(o, kivTiming::kReal, start, start + 9 * 3600, 1));
        } else if (i == n / 2) {
            o->setRealTiming(bench::timing(o, kivTiming::kReal, start, std::nullopt, 0.5f));
        }
        if (previous) {
            auto l = kivLink::create();
            l->setFrom(previous);
            l->setTo(o);
            d->addLink(l);
        }
        previous = o;
    }
    return d;
}

const GanttScene& ganttScene(int64_t n) {
    static std::map<int64_t, std::unique_ptr<GanttScene>> scenes;
    auto& s = scenes[n];
    if (s) return *s;
    s = std::make_unique<GanttScene>();
    s->diagram = ganttDiagram(n);
    kivGanttCache cache;
    cache.setDiagramm(s->diagram);
    platform::gfx::RecordingContext rec;
    drawGanttChart(rec, cache);
    s->ops = rec.ops();
    return *s;
}

// Raw Cairo and Pango replaying the chart's recorded drawing.
struct GanttRaw {
    benchraw::RawCairoTarget target{kGanttWidth, kGanttHeight};
    cairo_t* cr = target.cr;

    void source(const platform::gfx::Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }
    void draw(const std::vector<platform::gfx::RecordedOp>& ops) {
        for (const auto& op : ops) {
            const auto& v = op.values;
            const std::string& name = op.name;
            if (name == "save") {
                cairo_save(cr);
            } else if (name == "restore") {
                cairo_restore(cr);
            } else if (name == "translate") {
                cairo_translate(cr, v[0], v[1]);
            } else if (name == "beginPath") {
                cairo_new_path(cr);
            } else if (name == "moveTo") {
                cairo_move_to(cr, v[0], v[1]);
            } else if (name == "lineTo") {
                cairo_line_to(cr, v[0], v[1]);
            } else if (name == "addArc") {
                if (v[5] == 0) {
                    cairo_arc(cr, v[0], v[1], v[2], v[3], v[4]);
                } else {
                    cairo_arc_negative(cr, v[0], v[1], v[2], v[3], v[4]);
                }
            } else if (name == "addRect") {
                cairo_rectangle(cr, v[0], v[1], v[2], v[3]);
            } else if (name == "addEllipse") {
                cairo_save(cr);
                cairo_translate(cr, v[0] + v[2] / 2, v[1] + v[3] / 2);
                cairo_scale(cr, v[2] / 2, v[3] / 2);
                cairo_new_sub_path(cr);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
            } else if (name == "closePath") {
                cairo_close_path(cr);
            } else if (name == "fill") {
                source(op.fillColor);
                cairo_fill(cr);
            } else if (name == "stroke") {
                source(op.strokeColor);
                cairo_stroke(cr);
            } else if (name == "fillStroke") {
                source(op.fillColor);
                cairo_fill_preserve(cr);
                source(op.strokeColor);
                cairo_stroke(cr);
            } else if (name == "clipToRect") {
                cairo_rectangle(cr, v[0], v[1], v[2], v[3]);
                cairo_clip(cr);
            } else if (name == "setLineWidth") {
                cairo_set_line_width(cr, v[0]);
            } else if (name == "setLineDash") {
                cairo_set_dash(cr, v.size() > 1 ? v.data() + 1 : nullptr, static_cast<int>(v.size() - 1), v[0]);
            } else if (name == "drawText") {
                text(op.text, v);
            }
        }
        cairo_surface_flush(target.surface);
    }
    void text(const std::string& s, const std::vector<double>& v) {
        PangoLayout* layout = pango_layout_new(target.pango);
        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family(font, "DejaVu Sans");
        pango_font_description_set_absolute_size(font, v[4] * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, s.data(), static_cast<int>(s.size()));
        pango_layout_set_width(layout, static_cast<int>(v[2] * PANGO_SCALE));
        cairo_set_source_rgba(cr, v[9], v[10], v[11], v[12]);
        cairo_move_to(cr, v[0], v[1]);
        pango_cairo_show_layout(cr, layout);
        cairo_new_path(cr);
        pango_font_description_free(font);
        g_object_unref(layout);
    }
};

void BM_GanttRows(benchmark::State& state) {
    const auto& scene = ganttScene(state.range(0));
    kivGanttCache cache;
    cache.setDiagramm(scene.diagram);
    for (auto _ : state) {
        cache.reloadObjects();
        benchmark::DoNotOptimize(cache.ganttItems().size());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GanttRows)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_GanttChartDraw(benchmark::State& state) {
    const auto& scene = ganttScene(state.range(0));
    kivGanttCache cache;
    cache.setDiagramm(scene.diagram);
    platform::gfx::ImageContext ctx(platform::Size{kGanttWidth, kGanttHeight}, 1, true);
    for (auto _ : state) {
        drawGanttChart(ctx, cache);
        benchmark::DoNotOptimize(ctx.pixel(10, 10));
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GanttChartDraw)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// With PLENVIO_BENCH_PDF_DIR set, each PDF bench leaves its last document there, named after
// the bench and its size (GanttPdf_10000.pdf), so that two builds' pages can be compared.
void keepPdf(const std::string& name, int64_t n, const std::vector<uint8_t>& pdf) {
    const char* dir = std::getenv("PLENVIO_BENCH_PDF_DIR");
    if (!dir) return;
    std::ofstream out(std::string(dir) + "/" + name + "_" + std::to_string(n) + ".pdf", std::ios::binary);
    out.write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
}

// Prints the diagram's chart as PDF once an iteration, with its CPU time and size as counters.
// A print that made no PDF fails the bench. `asFirst`: each print finds no text shaped before
// (the text cache emptied outside the timing), as the first print of a process does.
void measurePdf(benchmark::State& state, const std::string& name, const std::shared_ptr<kivDiagramm>& d,
                bool asFirst = false) {
    kivGanttCache cache;
    cache.setDiagramm(d);
    double cpu = 0;
    std::optional<std::vector<uint8_t>> data;
    for (auto _ : state) {
        data.reset();
        if (asFirst) {
            state.PauseTiming();
            platform::gfx::clearTextLayoutCache();
            state.ResumeTiming();
        }
        cpu += benchtime::cpuMsOf([&] { data = cache.makePDFDataLandscape(false, false); });
        if (!data || data->empty()) {
            state.SkipWithError("no PDF was made");
            break;
        }
    }
    const size_t bytes = data ? data->size() : 0;
    if (data) keepPdf(name, state.range(0), *data);
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.counters["kb"] = static_cast<double>(bytes) / 1024;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The whole chart as Letter PDF pages (37 rows a page) of 1,000, 10,000 and 100,000 tasks.
// Each page should cost the same whatever the chart's length: a page draws its own rows and
// the arrows that reach it. Target: under 2 s at 10,000, and within 12 times the 1,000.
void BM_GanttPdf(benchmark::State& state) {
    measurePdf(state, "GanttPdf", ganttScene(state.range(0)).diagram);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GanttPdf)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same charts, each print a first print: BM_GanttPdf's second print of the 1,000 finds all
// its texts shaped by the first in the text cache, which the 10,000's cannot, so their ratio
// says more about the cache than about the pages. Target: the 10,000 within 10 times the 1,000.
void BM_GanttPdfFirst(benchmark::State& state) {
    measurePdf(state, "GanttPdfFirst", ganttScene(state.range(0)).diagram, true);
}
BENCHMARK(BM_GanttPdfFirst)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same chart printed with the user's settings, which tone every row in the colours of the
// task and of the groups holding it: four coloured groups over parts of the chain (and one
// without colour), the task colours left unset. The same targets.
void BM_GanttPdfToned(benchmark::State& state) {
    const int64_t n = state.range(0);
    bench::Home home("plenvio-gantt-pdf-bench");
    auto store = bench::openStore();
    if (!store->isGanttNamesToning() || !store->isGanttDiagramToning()) {
        state.SkipWithError("the settings do not tone the chart");
        return;
    }
    auto d = ganttDiagram(n);
    const struct {
        double x, width, alpha;
    } groups[] = {{0, 400, 0.3}, {300, 500, 0.2}, {1000, 400, 0.25}, {1500, 500, 0.4}, {700, 300, 0}};
    for (const auto& g : groups) {
        auto group = std::dynamic_pointer_cast<kivGroup>(kivObject::kivObjectByType(ObjectTypeGroup));
        group->initWithName(std::string("Group"), platform::Rect{g.x, 0, g.width, 100});
        group->setColorAlpha(g.alpha);
        d->addObject(group);
    }
    // The first task lies in the first group: its row is striped in that group's colour.
    const auto colours = d->kivObjects().front()->colorsArray();
    if (!colours || colours->size() != 1) {
        state.SkipWithError("the first task is not in exactly one coloured group");
        return;
    }
    measurePdf(state, "GanttPdfToned", d);
}
BENCHMARK(BM_GanttPdfToned)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_GanttChartRawCairo(benchmark::State& state) {
    const auto& scene = ganttScene(state.range(0));
    GanttRaw raw;
    for (auto _ : state) raw.draw(scene.ops);
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GanttChartRawCairo)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Chart and raw baseline alternating in one run, CPU time, 10,000 objects.
void BM_GanttChartRatio(benchmark::State& state) {
    const auto& scene = ganttScene(10000);
    kivGanttCache cache;
    cache.setDiagramm(scene.diagram);
    platform::gfx::ImageContext ctx(platform::Size{kGanttWidth, kGanttHeight}, 1, true);
    GanttRaw raw;
    double chartMs = 0, rowsMs = 0, rawMs = 0;
    for (auto _ : state) {
        rowsMs += benchtime::cpuMsOf([&] { cache.reloadObjects(); });
        chartMs += benchtime::cpuMsOf([&] {
            drawGanttChart(ctx, cache);
            benchmark::DoNotOptimize(ctx.pixel(10, 10));
        });
        rawMs += benchtime::cpuMsOf([&] { raw.draw(scene.ops); });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rows_ms"] = rowsMs / n;
    state.counters["chart_ms"] = chartMs / n;
    state.counters["raw_ms"] = rawMs / n;
    state.counters["ratio"] = chartMs / rawMs;
}
BENCHMARK(BM_GanttChartRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
