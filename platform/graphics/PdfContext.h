#pragma once
// A PDF document drawn into memory, page by page. State machine: between pages ->
// beginPage -> drawing -> endPage (or another beginPage, which ends the open page) ->
// ... -> finish() gives the bytes; drawing and annotations outside a page are dropped.
// Links and named destinations are kept per page, in PDF page space, and written over
// cairo's finished pages (PdfAnnotations.h says why cairo does not write them itself).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/CairoContext.h"
#include "platform/graphics/PdfAnnotations.h"

namespace platform::gfx {

class PdfContext : public CairoContext {
public:
    // Pages default to the document rectangle's size; no document info is written but the
    // title, when one is set.
    explicit PdfContext(const Rect& documentRect);
    ~PdfContext() override;

    // The document's Title (its info dictionary), as viewers show it; ignored once the
    // document is finished, and when empty or not valid UTF-8.
    void setTitle(const std::string& title);

    void beginPage();
    void beginPage(const Rect& pageRect);
    void endPage();
    bool inPage() const { return inPage_; }
    // Ends any open page and closes the document; later calls give the same bytes.
    const std::vector<std::uint8_t>& finish();

    // Areas and points are taken in drawing space, through the current transform.
    void addLinkToURL(const Rect& r, const std::string& url) override;
    void addLinkToDestination(const Rect& r, const std::string& name) override;
    void addDestination(const std::string& name, Point at) override;

protected:
    void strokeKeepingPath(_cairo* cr) override;

private:
    // `r` through the transform, in the open page's bottom-up space.
    Rect pdfRect(const Rect& r) const;
    PdfContext(const Rect& documentRect, _cairo_surface* surface, std::vector<std::uint8_t>* sink);
    _cairo_surface* surface_;
    std::unique_ptr<std::vector<std::uint8_t>> bytes_;
    Rect documentRect_;
    bool inPage_ = false;
    bool finished_ = false;
    int pages_ = 0;
    double pageHeight_ = 0;
    // One entry per page begun; nothing is written when all are empty.
    std::vector<PdfPageAnnotations> annotations_;
    bool annotated_ = false;
};

}  // namespace platform::gfx
