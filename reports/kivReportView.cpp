/*
 * Each redraw replays the current page through the curator; changing the page only stores the
 * number and requests a redraw, and without a curator nothing is drawn.
 */
#include "reports/kivReportView.h"

#include "reports/kivReportCurator.h"

kivReportView::kivReportView(const platform::Rect& frame, std::shared_ptr<kivReportCurator> curator)
    : View(frame), curator_(std::move(curator)) {}

void kivReportView::setCurrentPage(int64_t page) {
    currentPage_ = page;
    setNeedsDisplay();
}

void kivReportView::drawRect(platform::gfx::Context& ctx, const platform::Rect&) {
    if (curator_) curator_->drawPage(currentPage_, ctx);
}
