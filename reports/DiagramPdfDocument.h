#pragma once
// The diagram as a PDF document (reports/DiagramPdfDocument.cpp says how pages and links are made).
#include <cstdint>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"

class kivDiagramm;
namespace platform::gfx {
class PdfContext;
}

class DiagramPdfDocument {
public:
    // One page per diagram, the drill-downs' pages depth first after their diagram's, each
    // diagram scaled to fit; the pages of the current page format, saved first.
    static std::vector<uint8_t> makePDFData(kivDiagramm& diagramm, bool drillDowns, bool landscape, bool addBlankPage);
    static std::vector<uint8_t> makePDFData(kivDiagramm& diagramm, bool drillDowns, platform::Size pageSize,
                                            bool addBlankPage);
    // Draws the diagram's page (and with drillDowns its drill-downs' pages); answers the count.
    static int64_t drawPage(kivDiagramm& diagramm, platform::gfx::PdfContext& ctx, bool drillDowns,
                            platform::Size pageSize);
    // Where a diagram point or rectangle lands in a PDF page's own bottom-up space (as PDF
    // readers report link areas and destinations) at the scale.
    static platform::Point invertPoint(const platform::Point& p, float scale, platform::Size pageSize);
    static platform::Rect invertRect(const platform::Rect& r, float scale, platform::Size pageSize);
    // The scale that fits the diagram's rectangle into the page; 1 for a degenerate one.
    static float pdfScaleFor(const kivDiagramm& diagramm, platform::Size pageSize);
};
