/*
 * Opens PDF bytes with poppler and holds the document in a shared pointer, so copies use one
 * poppler object. Pages are fetched by index on demand, and drawing is handed to the context.
 */
#include "platform/graphics/PdfDocument.h"

#include <poppler.h>

#include "platform/graphics/Context.h"

namespace platform::gfx {

std::optional<PdfDocument> PdfDocument::fromData(const std::vector<std::uint8_t>& data) {
    if (data.empty()) return std::nullopt;
    // g_bytes_new copies the data, so the caller's vector may go away afterwards.
    GBytes* bytes = g_bytes_new(data.data(), data.size());
    GError* error = nullptr;
    PopplerDocument* doc = poppler_document_new_from_bytes(bytes, nullptr, &error);
    g_bytes_unref(bytes);
    if (!doc) {
        if (error) g_error_free(error);
        return std::nullopt;
    }
    return PdfDocument(std::shared_ptr<PopplerDocument>(doc, [](PopplerDocument* d) { g_object_unref(d); }));
}

int PdfDocument::pageCount() const { return poppler_document_get_n_pages(doc_.get()); }

PopplerPage* PdfDocument::newPageRef(int index) const {
    // With 3 pages, 0 to 2 pass; callers must handle null.
    if (index < 0 || index >= pageCount()) return nullptr;
    return poppler_document_get_page(doc_.get(), index);
}

Size PdfDocument::pageSize(int index) const {
    PopplerPage* page = newPageRef(index);
    if (!page) return {};
    double w = 0, h = 0;
    poppler_page_get_size(page, &w, &h);
    // Gives back the reference newPageRef returned.
    g_object_unref(page);
    return {w, h};
}

void PdfDocument::drawPage(int index, Context& ctx, const Rect& r) const { ctx.drawPdfPage(*this, index, r); }

}  // namespace platform::gfx
