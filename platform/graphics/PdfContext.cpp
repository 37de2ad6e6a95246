#include "platform/graphics/PdfContext.h"

#include <cairo-pdf.h>
#include <cairo.h>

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
    annotations_ = true;
    clipAway(cairo());
}

PdfContext::~PdfContext() { finish(); }

void PdfContext::beginPage() { beginPage(Rect{0, 0, documentRect_.width, documentRect_.height}); }

void PdfContext::beginPage(const Rect& pageRect) {
    if (finished_) return;
    if (inPage_) endPage();
    cairo_restore(cairo());  // lift the clip-away
    cairo_pdf_surface_set_size(surface_, std::max(pageRect.width, 1.0), std::max(pageRect.height, 1.0));
    save();
    translate(-pageRect.x, -pageRect.y);
    inPage_ = true;
    ++pages_;
}

void PdfContext::endPage() {
    if (!inPage_) return;
    restoreToDepth(0);
    if (annotated_) {
        // Cairo drops the annotations of a page it finds empty; a speck too faint and small
        // to see (cairo skips anything fully clear) keeps them.
        cairo_save(cairo());
        cairo_new_path(cairo());
        cairo_rectangle(cairo(), 0, 0, 0.01, 0.01);
        cairo_set_source_rgba(cairo(), 1, 1, 1, 0.005);
        cairo_fill(cairo());
        cairo_restore(cairo());
        annotated_ = false;
    }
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
    }
    return *bytes_;
}

}  // namespace platform::gfx
