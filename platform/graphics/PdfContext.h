#pragma once
// A PDF document drawn into memory, page by page. State machine: between pages ->
// beginPage -> drawing -> endPage (or another beginPage, which ends the open page) ->
// ... -> finish() gives the bytes; drawing outside a page is dropped. Links and named
// destinations become PDF annotations and the document's name tree.
#include <cstdint>
#include <vector>

#include "platform/graphics/CairoContext.h"

namespace platform::gfx {

class PdfContext : public CairoContext {
public:
    // Pages default to the document rectangle's size; no document info is written.
    explicit PdfContext(const Rect& documentRect);
    ~PdfContext() override;

    void beginPage();
    void beginPage(const Rect& pageRect);
    void endPage();
    bool inPage() const { return inPage_; }
    // Ends any open page and closes the document; later calls give the same bytes.
    const std::vector<std::uint8_t>& finish();

private:
    PdfContext(const Rect& documentRect, _cairo_surface* surface, std::vector<std::uint8_t>* sink);
    _cairo_surface* surface_;
    std::unique_ptr<std::vector<std::uint8_t>> bytes_;
    Rect documentRect_;
    bool inPage_ = false;
    bool finished_ = false;
    int pages_ = 0;
};

}  // namespace platform::gfx
