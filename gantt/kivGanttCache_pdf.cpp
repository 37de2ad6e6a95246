// The Gantt chart as PDF pages of the chosen paper. The chart is laid out on a page 1.5 times
// the paper and drawn at 2/3, so the print shows more rows and a finer scale than the paper
// alone would hold. Every page repeats the header box and the whole scale band; rows and
// sections are split by height only.
//
// The maker runs on the export job's thread and never touches the cache it is asked on beyond
// reading its diagram and timing switches: it lays the chart out in a cache of its own.
#include <algorithm>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "gantt/kivGanttCache.h"
#include "platform/graphics/PdfContext.h"

std::unique_ptr<kivGanttCache> kivGanttCache::makePrintCache(platform::Size paper, bool landscape) const {
    auto print = std::make_unique<kivGanttCache>();
    print->setIsRealTimingOn(isRealTimingOn_);
    print->setIsPlanTimingOn(isPlanTimingOn_);
    print->setPageSize({paper.width * 1.5, paper.height * 1.5});
    print->setIsPortrait(!landscape);
    // The diagram comes first, so the scale gets what its names column leaves of the page;
    // a scale fixed before (60 % of the page) would overlap a wider column or leave a gap.
    print->setDiagramm(diagramm_);
    print->setScaleWidth(print->fieldWidth());
    print->setupScale();
    return print;
}

void kivGanttCache::drawPrintPage(platform::gfx::Context& ctx, int64_t page) {
    const double namesWidth = this->namesWidth();
    const double rowsTop = ganttHeaderHeight() + 12;
    ctx.save();
    ctx.scale(2.0 / 3.0, 2.0 / 3.0);
    drawHeader(ctx, page);
    ctx.save();
    ctx.translate(namesWidth, 0);
    drawScale(ctx);
    ctx.restore();
    ctx.save();
    ctx.translate(0, rowsTop);
    drawNames(ctx, page);
    ctx.restore();
    ctx.save();
    ctx.translate(namesWidth, rowsTop);
    drawGraph(ctx, page);
    ctx.restore();
    ctx.restore();
}

std::optional<std::vector<uint8_t>> kivGanttCache::makePDFDataLandscape(bool landscape, bool addBlankPage) {
    auto delegate = AppDelegate_Base::sharedDelegate();
    platform::Size paper = delegate ? delegate->pageSize() : AppDelegate_Base::pageSizeForFormat(0);
    if (landscape) paper = {paper.height, paper.width};
    if (!diagramm_) return std::nullopt;
    auto printCache = makePrintCache(paper, landscape);
    kivGanttCache& print = *printCache;
    // Each page draws the arrows that reach it, not every row's.
    print.indexArrowsByPage();

    platform::gfx::PdfContext ctx(platform::Rect{0, 0, paper.width, paper.height});
    ctx.setTitle(diagramm_->name().value_or(""));
    // A chart without rows or sections still prints its header and scale on one page.
    const int64_t pages = std::max<int64_t>(print.totalPages(), 1);
    for (int64_t p = 0; p < pages; ++p) {
        ctx.beginPage();
        print.drawPrintPage(ctx, p);
        ctx.endPage();
    }
    if (pages <= 1 && addBlankPage) {
        ctx.beginPage();
        ctx.endPage();
    }
    return ctx.finish();
}
