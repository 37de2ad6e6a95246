// A full redraw of a diagram of 1,000 objects and 1,500 labelled links into a 2048x1536
// image: through the objects' own drawing and through raw Cairo and Pango drawing the same
// shapes and texts, in the same run, with the ratio between them (CPU time).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/CpuTime.h"
#include "bench/RawCairoTarget.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivComment.h"
#include "objects/kivDecisionStep.h"
#include "objects/kivProcess.h"
#include "objects/kivResource.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageContext.h"

using namespace platform;
using namespace platform::gfx;

namespace {

// Builds one scene on first use and redraws it by two routes: drawWithObjects calls the draw
// methods of the diagram, its objects and its links, while Raw::draw makes the Cairo and Pango
// calls itself from the same rectangles and points. Two benchmarks time one route each, and the
// last times both in every iteration. Labels are paired with links by position, so both routes
// must walk kivLinks in the order the links were added.
constexpr int kWidth = 2048, kHeight = 1536;
constexpr int kColumns = 40, kRows = 25;  // 1,000 objects
constexpr double kCellW = 150, kCellH = 110, kObjW = 120, kObjH = 80;
// Fits the scene's width to the image: 40 * 150 + 40 = 6040 units give about 0.339. The height of
// 2830 units then takes about 960 of the 1536 pixels.
constexpr double kScale = kWidth / (kColumns * kCellW + 40);

struct Scene {
    std::shared_ptr<kivDiagramm> diagram;
    std::vector<std::string> labels;
};

// Cycles through five kinds by index, so 1,000 objects hold 200 of each. As 40 columns divide by
// five, every column holds a single kind.
std::shared_ptr<kivObject> makeObject(int i, const Rect& r) {
    const std::string name = "Task " + std::to_string(i + 1);
    switch (i % 5) {
        case 0: return makeRecord<kivProcess>(name, r);
        case 1: {
            auto p = makeRecord<kivProcess>(name, r);
            p->setKivType(ObjectTypeLogisticsProcess);
            return p;
        }
        case 2: {
            auto p = makeRecord<kivResource>(name, r);
            p->setKivType(ObjectTypeDocument);
            return p;
        }
        case 3: return makeRecord<kivDecisionStep>(name, r);
        default: return makeRecord<kivComment>(name, r);
    }
}

// A local static, so the scene is built on the first call and shared afterwards. The benchmarks
// call it before their loops to keep the building unmeasured.
const Scene& scene() {
    static const Scene s = [] {
        Scene out;
        out.diagram = kivDiagramm::diagrammWithName("Benchmark", Rect{0, 0, kColumns * kCellW + 40, kRows * kCellH + 80});
        std::vector<std::shared_ptr<kivObject>> objects;
        for (int i = 0; i < kColumns * kRows; ++i) {
            // Integer division gives the row: i = 41 is column 1, row 1, at x = 20 + 150 = 170 and
            // y = 60 + 110 = 170. Neighbours stand 30 apart both ways.
            const Rect r{20 + (i % kColumns) * kCellW, 60 + (i / kColumns) * kCellH, kObjW, kObjH};
            auto o = makeObject(i, r);
            out.diagram->addObject(o);
            objects.push_back(o);
        }
        auto link = [&](int from, int to, Point a, Point b) {
            auto l = kivLink::create();
            l->setFrom(objects[static_cast<size_t>(from)]);
            l->setTo(objects[static_cast<size_t>(to)]);
            l->add(LinkPointStart, a);
            l->add(LinkPointEnd, b);
            out.diagram->addLink(l);
            // The label count serves as the link count that ends both loops below, so each added
            // link must push exactly one label.
            out.labels.push_back("Link " + std::to_string(out.labels.size() + 1));
        };
        // 975 links along the rows, 525 down the columns.
        for (int i = 0; i < kColumns * kRows && out.labels.size() < 975; ++i) {
            // The last column has no right neighbour; 39 links in each of 25 rows make the 975.
            if (i % kColumns == kColumns - 1) continue;
            const Rect& r = objects[static_cast<size_t>(i)]->rect();
            link(i, i + 1, {r.x + r.width, r.y + r.height / 2}, {r.x + kCellW, r.y + r.height / 2});
        }
        // Reaches i = 524, whose lower neighbour 564 is still inside the 1,000 objects.
        for (int i = 0; out.labels.size() < 1500; ++i) {
            const Rect& r = objects[static_cast<size_t>(i)]->rect();
            link(i, i + kColumns, {r.x + r.width / 2 + 8, r.y + r.height}, {r.x + r.width / 2 + 8, r.y + kCellH});
        }
        return out;
    }();
    return s;
}

void drawWithObjects(Context& ctx) {
    const Scene& s = scene();
    ctx.setFillColor(Color::white(1));
    ctx.fillRect(Rect{0, 0, kWidth, kHeight});
    // The context is reused for each pass, so without the save and restore the scale would
    // multiply from pass to pass.
    ctx.save();
    ctx.scale(kScale, kScale);
    s.diagram->draw(ctx);
    s.diagram->drawHeader(ctx);
    for (const auto& o : s.diagram->kivObjects()) o->draw(ctx);
    const Font font = Font::systemFont(11);
    size_t i = 0;
    for (const auto& l : s.diagram->kivLinks()) {
        l->draw(ctx);
        const Point m = l->middlePoint();
        ctx.drawText(s.labels[i++], Rect{m.x - 30, m.y - 16, 60, 14}, font, Color::black(), TextAlignment::Center,
                     LineBreakMode::TruncateTail);
    }
    ctx.restore();
}

// What a direct Cairo and Pango program would draw for the same scene: per object an outline
// filled and stroked, an inner face and its name; per link the line, the head, the start dot
// and the label; the frame and the header.
struct Raw {
    // Declared before the pointers below, because members are initialised in this order and those
    // are read from it.
    benchraw::RawCairoTarget target{kWidth, kHeight};
    cairo_surface_t* surface = target.surface;
    cairo_t* cr = target.cr;
    PangoContext* pango = target.pango;
    PangoFontDescription* nameFont = pango_font_description_from_string("DejaVu Sans Bold 15px");
    PangoFontDescription* smallFont = pango_font_description_from_string("DejaVu Sans 11px");
    Raw() = default;
    ~Raw() {
        pango_font_description_free(nameFont);
        pango_font_description_free(smallFont);
    }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    // Makes and releases a layout on each call, so every pass lays out all texts again. Pango
    // takes sizes in units of 1/PANGO_SCALE, hence the factor.
    void text(const std::string& s, PangoFontDescription* font, double x, double y, double w, double h) {
        PangoLayout* layout = pango_layout_new(pango);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, s.data(), static_cast<int>(s.size()));
        pango_layout_set_width(layout, static_cast<int>(w * PANGO_SCALE));
        pango_layout_set_height(layout, static_cast<int>(h * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout);
        // Drops the current point left by cairo_move_to, from which a later arc would start with a
        // joining line.
        cairo_new_path(cr);
        g_object_unref(layout);
    }
    void draw() {
        const Scene& s = scene();
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_save(cr);
        cairo_scale(cr, kScale, kScale);
        const Rect d = s.diagram->rect();
        cairo_set_line_width(cr, 2);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_rectangle(cr, 12, 12, d.width - 24, d.height - 24);
        cairo_stroke(cr);
        cairo_rectangle(cr, 12, 12, d.width - 24, 30);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        text("Benchmark", nameFont, 22, 17, d.width - 44, 24);
        for (const auto& o : s.diagram->kivObjects()) {
            const Rect r = o->rect();
            const double rr = 10;
            // Clears the current point, so that no line leads into the first arc. The arcs run
            // clockwise from the top right corner; Cairo joins each to the one before, and closing
            // the path adds the top edge.
            cairo_new_sub_path(cr);
            cairo_arc(cr, r.maxX() - rr, r.minY() + rr, rr, -M_PI / 2, 0);
            cairo_arc(cr, r.maxX() - rr, r.maxY() - rr, rr, 0, M_PI / 2);
            cairo_arc(cr, r.minX() + rr, r.maxY() - rr, rr, M_PI / 2, M_PI);
            cairo_arc(cr, r.minX() + rr, r.minY() + rr, rr, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, 1, 1, 0.95);
            // Keeps the path for the stroke. The fill comes first, or it would cover the inner
            // half of the outline, which is 4 units wide.
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
            cairo_set_line_width(cr, 1);
            cairo_rectangle(cr, r.x + 1, r.y + 1, r.width - 12, r.height - 12);
            cairo_stroke(cr);
            text(o->name().value_or(""), nameFont, r.x + 6, r.y + 4.2, r.width - 22, r.height - 22);
        }
        size_t i = 0;
        for (const auto& l : s.diagram->kivLinks()) {
            const Point a = l->points()[0].point, b = l->points()[1].point;
            cairo_set_line_width(cr, 3);
            cairo_move_to(cr, a.x, a.y);
            cairo_line_to(cr, b.x, b.y);
            cairo_stroke(cr);
            // The unit vector points from the end back to the start; the length is 30 for every
            // link of the scene, never zero. For a link running right it is (-1, 0), so the head
            // has its tip at b and its other corners at (b.x - 18, b.y - 7) and (b.x - 18, b.y +
            // 7).
            const double len = std::hypot(b.x - a.x, b.y - a.y), ux = (a.x - b.x) / len, uy = (a.y - b.y) / len;
            cairo_move_to(cr, b.x, b.y);
            cairo_line_to(cr, b.x + ux * 18 - uy * 7, b.y + uy * 18 + ux * 7);
            cairo_line_to(cr, b.x + ux * 18 + uy * 7, b.y + uy * 18 - ux * 7);
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_arc(cr, a.x, a.y, 6, 0, 2 * M_PI);
            cairo_fill(cr);
            const Point m = l->middlePoint();
            text(s.labels[i++], smallFont, m.x - 30, m.y - 16, 60, 14);
        }
        cairo_restore(cr);
        // Finishes any pending drawing, so that its cost falls within the pass.
        cairo_surface_flush(surface);
    }
};

void BM_DiagramRedrawObjects(benchmark::State& state) {
    // The raw route draws no shadows, so with them on the two would not do the same work.
    kivObject::setShadow(false);
    ImageContext ctx(Size{kWidth, kHeight}, 1, true);
    scene();
    for (auto _ : state) {
        drawWithObjects(ctx);
        benchmark::DoNotOptimize(ctx.pixel(10, 10));
    }
    state.SetItemsProcessed(state.iterations() * 2500);
}
BENCHMARK(BM_DiagramRedrawObjects)->Unit(benchmark::kMillisecond);

void BM_DiagramRedrawRawCairoPango(benchmark::State& state) {
    scene();
    Raw raw;
    for (auto _ : state) raw.draw();
    state.SetItemsProcessed(state.iterations() * 2500);
}
BENCHMARK(BM_DiagramRedrawRawCairoPango)->Unit(benchmark::kMillisecond);

// Both in one run, alternating, so the machine's load hits them alike.
void BM_DiagramRedrawRatio(benchmark::State& state) {
    kivObject::setShadow(false);
    ImageContext ctx(Size{kWidth, kHeight}, 1, true);
    scene();
    Raw raw;
    double objectsMs = 0, coldMs = 0, rawMs = 0;
    for (auto _ : state) {
        objectsMs += benchtime::cpuMsOf([&] {
            drawWithObjects(ctx);
            benchmark::DoNotOptimize(ctx.pixel(10, 10));
        });
        // Cleared outside the timed blocks, and after the pass above, which is the one measured
        // with cached layouts.
        clearTextLayoutCache();
        coldMs += benchtime::cpuMsOf([&] {
            drawWithObjects(ctx);
            benchmark::DoNotOptimize(ctx.pixel(10, 10));
        });
        rawMs += benchtime::cpuMsOf([&] { raw.draw(); });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["objects_ms"] = objectsMs / n;  // text layouts cached
    state.counters["cold_ms"] = coldMs / n;        // every text shaped afresh
    state.counters["raw_ms"] = rawMs / n;
    // A ratio of the totals, not a mean of the ratios of single passes.
    state.counters["ratio"] = objectsMs / rawMs;
    state.counters["cold_ratio"] = coldMs / rawMs;
}
BENCHMARK(BM_DiagramRedrawRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
