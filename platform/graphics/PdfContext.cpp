#include "platform/graphics/PdfContext.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include "platform/foundation/log/Log.h"
#include "platform/graphics/TextLayout.h"

namespace platform::gfx {

namespace {

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* makePdfSurface(const Rect& r, std::vector<std::uint8_t>* sink) {
    sink->reserve(15000);
    return cairo_pdf_surface_create_for_stream(appendBytes, sink, std::max(r.width, 1.0), std::max(r.height, 1.0));
}

struct PdfCairoHolder {
    cairo_t* cr;
    ~PdfCairoHolder() { cairo_destroy(cr); }
};

// Between pages everything is clipped away, so stray drawing lands on no page.
void clipAway(cairo_t* cr) {
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, 0, 0);
    cairo_clip(cr);
}

}  // namespace

PdfContext::PdfContext(const Rect& documentRect)
    : PdfContext(documentRect, nullptr, new std::vector<std::uint8_t>()) {}

PdfContext::PdfContext(const Rect& documentRect, cairo_surface_t*, std::vector<std::uint8_t>* sink)
    : CairoContext(PdfCairoHolder{cairo_create(makePdfSurface(documentRect, sink))}.cr, 1),
      surface_(cairo_get_target(cairo())),
      bytes_(sink),
      documentRect_(documentRect) {
    // The cairo_t holds the surface; drop the reference makePdfSurface returned.
    cairo_surface_destroy(surface_);
    clipAway(cairo());
}

PdfContext::~PdfContext() { finish(); }

void PdfContext::beginPage() { beginPage(Rect{0, 0, documentRect_.width, documentRect_.height}); }

void PdfContext::beginPage(const Rect& pageRect) {
    if (finished_) return;
    if (inPage_) endPage();
    cairo_restore(cairo());  // lift the clip-away
    cairo_pdf_surface_set_size(surface_, std::max(pageRect.width, 1.0), std::max(pageRect.height, 1.0));
    pageHeight_ = std::max(pageRect.height, 1.0);
    annotations_.emplace_back();
    save();
    translate(-pageRect.x, -pageRect.y);
    inPage_ = true;
    ++pages_;
}

void PdfContext::endPage() {
    if (!inPage_) return;
    restoreToDepth(0);
    cairo_show_page(cairo());
    inPage_ = false;
    clipAway(cairo());
}

const std::vector<std::uint8_t>& PdfContext::finish() {
    if (!finished_) {
        endPage();
        cairo_restore(cairo());
        cairo_surface_finish(surface_);
        finished_ = true;
        if (annotated_) {
            // Without them the pages are still worth having.
            if (auto annotated = addPdfAnnotations(*bytes_, annotations_)) *bytes_ = std::move(*annotated);
            else log::error("The PDF document is written without its links.");
        }
    }
    return *bytes_;
}

Rect PdfContext::pdfRect(const Rect& r) const {
    const Rect page = currentTransform().apply(r.standardized());
    return {page.x, pageHeight_ - page.maxY(), page.width, page.height};
}

// Link targets come from documents: damaged UTF-8 becomes U+FFFD rather than bytes no
// reader can show.
void PdfContext::addLinkToURL(const Rect& r, const std::string& url) {
    if (!inPage_ || r.isEmpty() || url.empty()) return;
    annotations_.back().links.push_back({pdfRect(r), validText(url), {}});
    annotated_ = true;
}

void PdfContext::addLinkToDestination(const Rect& r, const std::string& name) {
    if (!inPage_ || r.isEmpty() || name.empty()) return;
    annotations_.back().links.push_back({pdfRect(r), {}, validText(name)});
    annotated_ = true;
}

void PdfContext::addDestination(const std::string& name, Point at) {
    if (!inPage_ || name.empty()) return;
    at = currentTransform().apply(at);
    annotations_.back().destinations.push_back({validText(name), {at.x, pageHeight_ - at.y}});
    annotated_ = true;
}

}  // namespace platform::gfx
