// What the links of a PDF cost per page. Cairo's own link tags damage the file, so the PDF
// context writes link areas and named destinations over cairo's finished pages through qpdf,
// which reads the document and writes it anew. The baseline is the page itself: a diagram
// page of 40 boxes with their names, drawn into a PDF without links. Each page then gets what
// the diagram PDF gives a page of drill-downs: a destination at its top, a link back to its
// parent, and per linked box a destination, a link to its drill-down and one outside address.
// Arguments: pages, linked boxes per page (40: every box, the worst case; 4: a usual page).
// Counters: pages_ms (drawing the pages), links_ms (the annotation pass alone), both per page
// too, and links_ms over pages_ms as the ratio.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/CpuTime.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/graphics/PdfAnnotations.h"
#include "platform/graphics/PdfContext.h"

using namespace platform;
using namespace platform::gfx;

namespace {

constexpr int kBoxes = 40;
constexpr Size kPage{612, 792};

Rect boxRect(int i) { return Rect{20.0 + 145.0 * (i % 4), 60.0 + 70.0 * (i / 4), 130, 55}; }

std::vector<std::uint8_t> drawPages(int pages) {
    PdfContext pdf(Rect{0, 0, kPage.width, kPage.height});
    const Font font = Font::boldSystemFont(11);
    for (int p = 0; p < pages; ++p) {
        pdf.beginPage();
        pdf.setLineWidth(1.5);
        for (int i = 0; i < kBoxes; ++i) {
            const Rect r = boxRect(i);
            pdf.setFillColor(Color::white(1));
            pdf.setStrokeColor(Color::black());
            pdf.beginPath();
            pdf.addRoundedRect(r, 6);
            pdf.fillStroke();
            pdf.drawText("Step " + std::to_string(p * kBoxes + i + 1), r.inset(4, 4), font, Color::black());
        }
    }
    return pdf.finish();
}

// In PDF page space, as the context hands them on.
std::vector<PdfPageAnnotations> pageLinks(int pages, int linkedBoxes) {
    std::vector<PdfPageAnnotations> all(static_cast<std::size_t>(pages));
    for (int p = 0; p < pages; ++p) {
        auto& page = all[static_cast<std::size_t>(p)];
        page.destinations.push_back({"HDD" + std::to_string(p), {12, kPage.height - 12}});
        page.links.push_back({{12, kPage.height - 42, kPage.width - 24, 30}, {}, "HO" + std::to_string(p)});
        for (int i = 0; i < linkedBoxes; ++i) {
            const Rect r = boxRect(i);
            const Rect pdfRect{r.x, kPage.height - r.maxY(), r.width, r.height};
            const std::string id = std::to_string(p * kBoxes + i);
            page.destinations.push_back({"HO" + id, {r.midX(), kPage.height - r.y + 50}});
            page.links.push_back({pdfRect, {}, "HDD" + id});
            page.links.push_back({{r.x, pdfRect.y, 20, 10}, "https://example.com/steps/" + id, {}});
        }
    }
    return all;
}

void BM_PdfLinks(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const std::vector<std::uint8_t> drawn = drawPages(pages);
    const std::vector<PdfPageAnnotations> links = pageLinks(pages, static_cast<int>(state.range(1)));
    double pagesMs = 0, linksMs = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        pagesMs += benchtime::cpuMsOf([&] { benchmark::DoNotOptimize(drawPages(pages).data()); });
        linksMs += benchtime::cpuMsOf([&] { bytes = addPdfAnnotations(drawn, links).value().size(); });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pages"] = pages;
    state.counters["linked_boxes"] = static_cast<double>(state.range(1));
    state.counters["pages_ms"] = pagesMs / n;
    state.counters["links_ms"] = linksMs / n;
    state.counters["pages_per_page_ms"] = pagesMs / n / pages;
    state.counters["links_per_page_ms"] = linksMs / n / pages;
    state.counters["ratio"] = pagesMs > 0 ? linksMs / pagesMs : 0;
    state.counters["bytes_before"] = static_cast<double>(drawn.size());
    state.counters["bytes_after"] = static_cast<double>(bytes);
    state.SetComplexityN(pages);
    platform::resetProcessState();
}

}  // namespace

BENCHMARK(BM_PdfLinks)
    ->Args({1, 40})
    ->Args({10, 40})
    ->Args({100, 40})
    ->Args({500, 40})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfLinks)->Args({1, 4})->Args({10, 4})->Args({100, 4})->Unit(benchmark::kMillisecond);
