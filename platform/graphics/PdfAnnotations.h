#pragma once
// Link areas and named destinations added to a finished PDF document.
//
// Cairo 1.16 damages the file whenever it makes a link or destination tag: it numbers an
// object it never writes, so the cross-reference table points at nothing and strict readers
// refuse the document. The PDF context therefore draws its pages through cairo without tags
// and hands the annotations to addPdfAnnotations, which reads cairo's clean output through
// qpdf, adds them, and writes the whole document anew (streams copied as they are).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"

namespace platform::gfx {

// A clickable area of a page: to an outside address (uri) or to a named destination.
struct PdfLink {
    Rect area;  // PDF page space: points, origin at the bottom left
    std::string uri;
    std::string destination;  // used when uri is empty
};

// A named place on a page, where a reader jumps to (the top left of its view).
struct PdfDestination {
    std::string name;
    Point at;  // PDF page space
};

struct PdfPageAnnotations {
    std::vector<PdfLink> links;
    std::vector<PdfDestination> destinations;
};

// `document` with page i's links and destinations from `pages[i]`; destinations go into the
// document's name tree (a later one of the same name replaces an earlier one). Nothing when
// the document cannot be read or written.
std::optional<std::vector<std::uint8_t>> addPdfAnnotations(const std::vector<std::uint8_t>& document,
                                                           const std::vector<PdfPageAnnotations>& pages);

}  // namespace platform::gfx
