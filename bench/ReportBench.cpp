// Reports and exports over a diagram tree of 2,500 to 10,000 objects (a root whose objects
// each drill down into 99 more): the report's PDF pages, CSV, XML and HTML, the diagram PDF
// with drill-downs and the OPML outline, each with its growth over the tree size (CPU time).
// The two PDFs run next to the graphics layer drawing the same pages directly (the same
// texts at the same places, the same row lines; for the diagram a rounded box and a name
// per object), with the ratio between them. The diagram PDF runs with and without object
// shadows: each shadow is a blurred image on the page and dominates its time and size.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/CpuTime.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTiming.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/graphics/PdfContext.h"
#include "reports/DiagramOpml.h"
#include "reports/DiagramPdfDocument.h"
#include "reports/kivReportCurator.h"

namespace {

// Each benchmark builds a two-level tree in memory, runs one report or export over it repeatedly
// and registers the number of objects for the growth fit. The text outputs share runText, which
// differs only in the function it is given. The two PDF benchmarks time a second, direct drawing
// in the same loop; for the report, its texts and places are first taken from a prepared curator.
// Shadow setting and other process state are shared, so runs end with a reset.
constexpr int kPerDrillDown = 99;

struct Tree {
    std::shared_ptr<kivDiagramm> root;
    // Counts holders and the objects below them, but not the diagrams, although those use up IDs
    // too.
    int objects = 0;
};

// The order counts from 0 within one diagram and decides place, description and timing; nextID
// runs on through the whole tree. Order 98 lands in column 8 of row 9, at x = 1380 and y = 1140,
// inside the 1760 by 1400 diagram.
std::shared_ptr<kivObject> makeObject(const std::shared_ptr<kivDiagramm>& d, uint64_t& nextID, int order) {
    auto o = kivObject::kivObjectByType(ObjectTypeCommonProcess);
    // The name uses the ID before setKivID advances it, so "Task 4" is the object with ID 4.
    o->setName("Task " + std::to_string(nextID));
    if (order % 3 == 0) o->setDescription("Check the delivery, sign the note and file it with the order.");
    o->setRect(platform::Rect{20.0 + 170.0 * (order % 10), 60.0 + 120.0 * (order / 10), 130, 90});
    o->setKivID(nextID++);
    o->setListOrderDirect(order + 1);
    auto t = std::make_shared<kivTiming>(o);
    t->setStartDirect(1700000000.0 + 3600.0 * order);
    // Only even orders get an end, 7200 after their start; odd ones stay open, so the date columns
    // hold both filled and missing ends.
    if (order % 2 == 0) t->setEndDirect(1700000000.0 + 3600.0 * order + 7200);
    o->setRealTiming(t);
    d->addObject(o, true);
    return o;
}

Tree makeTree(int objects) {
    // IDs are unique across diagrams and objects: the root takes 1, the first holder 2, its
    // diagram 3 and that diagram's objects 4 to 102, so the second holder gets 103.
    Tree tree;
    uint64_t nextID = 1;
    // Integer division rounds down: 2500 gives 25 holders with 99 objects each, again 2500 in all,
    // while 2550 would build the same tree. Below 100 the root stays empty.
    const int holders = objects / (kPerDrillDown + 1);
    tree.root = kivDiagramm::diagrammWithName(std::string("Programme"), platform::Rect{0, 0, 1760, 1400});
    tree.root->setKivID(nextID++);
    for (int h = 0; h < holders; ++h) {
        auto holder = makeObject(tree.root, nextID, h);
        auto d = kivDiagramm::diagrammWithName("Stage " + std::to_string(h + 1), platform::Rect{0, 0, 1760, 1400});
        d->setKivID(nextID++);
        holder->setDrillDown(d);
        // The connection is set in both directions: the holder knows its drill-down, and the
        // diagram knows its parent.
        d->setParent(holder);
        std::shared_ptr<kivObject> previous;
        for (int i = 0; i < kPerDrillDown; ++i) {
            auto o = makeObject(d, nextID, i);
            // Links chain each object to the one before, 98 per diagram, which gives the report's
            // predecessor column something to show. The first object has none.
            if (previous) d->addLink(kivLink::createWithFrom(previous, o));
            previous = o;
        }
        tree.objects += kPerDrillDown + 1;
    }
    return tree;
}

// The fields become columns in the order listed; drawnRows walks them in the same order to find
// each column's place.
std::shared_ptr<kivReportDescription> makeReport() {
    auto r = std::make_shared<kivReportDescription>();
    r->setName("Register");
    r->setStructType(ReportStructTree);
    for (int32_t t : {ReportFieldWBS, ReportFieldName, ReportFieldDescription, ReportFieldStartDate, ReportFieldEndDate,
                      ReportFieldPredecessors})
        r->addFieldOfType(t);
    return r;
}

std::unique_ptr<kivReportCurator> makeCurator(const Tree& tree) {
    auto c = std::make_unique<kivReportCurator>();
    c->setDiagramm(tree.root);
    c->setReport(makeReport());
    return c;
}

void setGrowth(benchmark::State& state, const Tree& tree) {
    // The fit uses the number of objects really built, not the requested one, which may be larger.
    state.SetComplexityN(tree.objects);
    state.counters["objects"] = tree.objects;
}

// ---- text outputs and the outline ----

template <class Produce>
void runText(benchmark::State& state, Produce produce) {
    // Tree and curator are built once, outside the loop, so an iteration covers only the output
    // itself. The OPML run gets a curator too but ignores it.
    Tree tree = makeTree(static_cast<int>(state.range(0)));
    auto curator = makeCurator(tree);
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = produce(*curator, tree);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    setGrowth(state, tree);
    // The curator, which was given the tree's root, is released before the process state is reset.
    curator.reset();
    platform::resetProcessState();
}

// An output that yields no value becomes an empty string and shows up as 0 in the bytes counter;
// the same holds for XML and HTML.
void BM_ReportCSV(benchmark::State& state) {
    runText(state, [](kivReportCurator& c, const Tree&) { return c.csvFormat().value_or(""); });
}
void BM_ReportXML(benchmark::State& state) {
    runText(state, [](kivReportCurator& c, const Tree&) { return c.xmlFormat().value_or(""); });
}
void BM_ReportHTML(benchmark::State& state) {
    runText(state, [](kivReportCurator& c, const Tree&) { return c.htmlFormat().value_or(""); });
}
void BM_OPML(benchmark::State& state) {
    runText(state, [](kivReportCurator&, const Tree& t) { return OPMLFullString(*t.root); });
}

// ---- the report's pages ----

struct DrawnRow {
    int64_t page;
    platform::Rect rect;
    std::vector<std::pair<platform::Rect, std::string>> cells;
};

// The rows the report drew, with their cells' texts where the report put them.
std::vector<DrawnRow> drawnRows(kivReportCurator& c) {
    // Works from the hints and field widths of a prepared report, so prepareReport must have run.
    // Texts and rectangles are copied out, which keeps the rows usable when the report is prepared
    // again.
    std::vector<DrawnRow> rows;
    const auto& fields = c.report()->fields();
    for (const auto& hint : c.hints()) {
        DrawnRow row{hint->page(), hint->rect(), {}};
        double x = 12;
        for (size_t i = 0; i < fields.size(); ++i) {
            const double w = c.fieldWidths()[i];
            // A column without width is skipped and takes no gap either. Widths 100, 0 and 50 put
            // the first text at x = 18 and the third at 130. A missing value, by contrast, leaves
            // its cell out but still moves x on.
            if (w <= 0) continue;
            if (auto v = c.field(*fields[i], hint->object(), 0))
                row.cells.emplace_back(platform::Rect{x + 6, hint->rect().y, w, 500}, *v);
            x += w + 12;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Rows must come grouped by page, as every change of page number begins a new page; a return to an
// earlier number would begin another one.
std::vector<uint8_t> drawRowsDirectly(const kivReportCurator& c, const std::vector<DrawnRow>& rows) {
    const platform::Size page = c.isPortrait() ? platform::Size{612, 792} : platform::Size{792, 612};
    platform::gfx::PdfContext ctx(platform::Rect{0, 0, page.width, page.height});
    const auto font = c.fieldsFont();
    const auto black = platform::gfx::Color::black();
    // Starts at 0 so that the first row, on a page numbered from 1, opens a page before anything
    // is drawn.
    int64_t current = 0;
    for (const auto& row : rows) {
        if (row.page != current) {
            current = row.page;
            ctx.beginPage();
            // Row places are in the report's own units, so each new page is scaled down to paper:
            // a scale of 2 draws at half size. The lines below use the same units.
            ctx.scale(1 / c.scale(), 1 / c.scale());
        }
        for (const auto& [r, text] : row.cells) ctx.drawText(text, r, font, black);
        ctx.beginPath();
        ctx.moveTo(12, row.rect.maxY());
        ctx.lineTo(c.reportWidth() - 12, row.rect.maxY());
        ctx.stroke();
    }
    return ctx.finish();
}

void BM_ReportPDF(benchmark::State& state) {
    Tree tree = makeTree(static_cast<int>(state.range(0)));
    auto curator = makeCurator(tree);
    // This untimed first pass supplies the hints that drawnRows reads.
    curator->prepareReport();
    const auto rows = drawnRows(*curator);
    double reportMs = 0, directMs = 0;
    for (auto _ : state) {
        reportMs += benchtime::cpuMsOf([&] { curator->prepareReport(); });
        // The direct side gets texts and places looked up beforehand, so its time is drawing
        // alone. The framework's own time covers both calls; the counters keep them apart.
        directMs += benchtime::cpuMsOf([&] { benchmark::DoNotOptimize(drawRowsDirectly(*curator, rows).data()); });
    }
    state.counters["pages"] = static_cast<double>(curator->totalPages());
    state.counters["report_ms"] = reportMs / static_cast<double>(state.iterations());
    state.counters["direct_ms"] = directMs / static_cast<double>(state.iterations());
    state.counters["ratio"] = directMs > 0 ? reportMs / directMs : 0;
    setGrowth(state, tree);
    curator.reset();
    platform::resetProcessState();
}

// ---- the diagram PDF ----

int64_t drawTreeDirectly(platform::gfx::PdfContext& ctx, const std::shared_ptr<kivDiagramm>& d, platform::Size page) {
    // Draws one page per diagram, parents before their drill-downs, and returns the pages drawn: a
    // root with 25 holders gives 26. An object without a drill-down ends the descent, so the
    // diagrams must not form a circle.
    ctx.beginPage();
    const float s = DiagramPdfDocument::pdfScaleFor(*d, page);
    const auto font = platform::gfx::Font::boldSystemFont(15);
    ctx.save();
    // Scales line width, corner radius and font along with the rectangles: at 0.5 the line of 3
    // comes out 1.5 wide.
    ctx.scale(s, s);
    for (const auto& o : d->kivObjects()) {
        const platform::Rect r = o->rect();
        ctx.setFillColor(platform::gfx::Color::white(1));
        ctx.setStrokeColor(platform::gfx::Color::black());
        ctx.setLineWidth(3);
        ctx.beginPath();
        ctx.addRoundedRect(r, 10);
        ctx.fillStroke();
        ctx.drawText(o->name().value_or(""), {r.x + 6, r.y + 4, r.width - 22, r.height - 22}, font,
                     platform::gfx::Color::black());
    }
    ctx.restore();
    int64_t pages = 1;
    // Descends only after all objects of this diagram are drawn. Going down inside the first loop
    // would begin the child's page and put the remaining boxes on it.
    for (const auto& o : d->kivObjects())
        if (auto dd = o->drillDown()) pages += drawTreeDirectly(ctx, dd, page);
    return pages;
}

void BM_DiagramPDF(benchmark::State& state) {
    Tree tree = makeTree(static_cast<int>(state.range(0)));
    // Second argument 0: the objects without shadows (each shadow is a blurred image on the page).
    kivObject::setShadow(state.range(1) != 0);
    const platform::Size page{612, 792};
    double objectsMs = 0, directMs = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        objectsMs += benchtime::cpuMsOf([&] { bytes = DiagramPdfDocument::makePDFData(*tree.root, true, page, false).size(); });
        directMs += benchtime::cpuMsOf([&] {
            // Creating the context and finishing the file are timed as well, since makePDFData
            // also covers a whole document.
            platform::gfx::PdfContext ctx(platform::Rect{0, 0, page.width, page.height});
            drawTreeDirectly(ctx, tree.root, page);
            benchmark::DoNotOptimize(ctx.finish().data());
        });
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["pdf_ms"] = objectsMs / static_cast<double>(state.iterations());
    state.counters["direct_ms"] = directMs / static_cast<double>(state.iterations());
    state.counters["ratio"] = directMs > 0 ? objectsMs / directMs : 0;
    setGrowth(state, tree);
    platform::resetProcessState();
}

}  // namespace

BENCHMARK(BM_ReportCSV)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportXML)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportHTML)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OPML)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportPDF)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_DiagramPDF)
    ->Args({2500, 1})
    ->Args({5000, 1})
    ->Args({10000, 1})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
// A single size allows no growth fit, so none is requested; compare this run with the {10000, 1}
// row above.
BENCHMARK(BM_DiagramPDF)->Args({10000, 0})->Unit(benchmark::kMillisecond)->Iterations(2);
