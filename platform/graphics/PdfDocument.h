#pragma once
// Stored PDF data, opened through poppler for drawing its pages into any context.
// Copies share the document; use it on one thread at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"

struct _PopplerDocument;
struct _PopplerPage;

namespace platform::gfx {

class Context;

class PdfDocument {
public:
    // Nothing when the data is not a PDF poppler can open.
    static std::optional<PdfDocument> fromData(const std::vector<std::uint8_t>& data);

    int pageCount() const;
    // Size in points of page `index` (from 0); zero size when out of range.
    Size pageSize(int index) const;
    // Draws page `index` scaled into `r` (same as ctx.drawPdfPage).
    void drawPage(int index, Context& ctx, const Rect& r) const;

    _PopplerDocument* popplerDocument() const { return doc_.get(); }
    // A new reference to page `index` or null; release with g_object_unref.
    _PopplerPage* newPageRef(int index) const;

private:
    explicit PdfDocument(std::shared_ptr<_PopplerDocument> doc) : doc_(std::move(doc)) {}
    std::shared_ptr<_PopplerDocument> doc_;
};

}  // namespace platform::gfx
