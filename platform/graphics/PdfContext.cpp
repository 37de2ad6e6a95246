#include "platform/graphics/PdfContext.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>

#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/Strings.h"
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

void PdfContext::setTitle(const std::string& title) {
    // Cairo writes it as a PDF text string (escaped, or UTF-16 beyond printable ASCII); a
    // text it cannot convert would fail the whole document.
    if (finished_ || title.empty() || !isValidUTF8(title) || title.find('\0') != std::string::npos) return;
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.c_str());
}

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

// Cairo writes a stroke made under a scaling transform as "q 1 0 0 1 0 0 cm … Q" around its
// path: six numbers and two operators more on every stroke of a page drawn at a scale (the
// printed Gantt chart draws at 2/3). The path is held in device space already, and under a
// uniform scale s without rotation the pen is the same circle and the dashes the same
// lengths when width, dashes and phase are taken times s at the identity transform, so the
// stroke is made there and writes the same path, width and dashes without the wrapper.
void PdfContext::strokeKeepingPath(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const double s = std::fabs(m.xx);
    if (cr != cairo() || m.xy != 0 || m.yx != 0 || std::fabs(m.yy) != s || s == 1 || s == 0) {
        CairoContext::strokeKeepingPath(cr);
        return;
    }
    std::vector<double> dashes(static_cast<std::size_t>(cairo_get_dash_count(cr)));
    double phase = 0;
    if (!dashes.empty()) cairo_get_dash(cr, dashes.data(), &phase);
    for (double& d : dashes) d *= s;
    const double width = cairo_get_line_width(cr) * s;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, width);
    if (!dashes.empty()) cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), phase * s);
    cairo_stroke_preserve(cr);
    cairo_restore(cr);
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
