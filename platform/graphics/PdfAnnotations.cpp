#include "platform/graphics/PdfAnnotations.h"

// We use no PointerHolder (qpdf's old smart pointer), so its transition warning is moot.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <charconv>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <string_view>

#include "platform/foundation/log/Log.h"

namespace platform::gfx {

namespace {

// A number to a hundredth of a point, without trailing zeros. Formatted here: qpdf's own
// formatting goes through a string stream and was the pass's largest single cost.
QPDFObjectHandle real(double v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::isfinite(v) ? v : 0.0, std::chars_format::fixed, 2);
    if (ec != std::errc()) return QPDFObjectHandle::newInteger(0);
    std::string_view text(buf, static_cast<std::size_t>(end - buf));  // always "d.dd"
    while (text.back() == '0') text.remove_suffix(1);
    if (text.back() == '.') text.remove_suffix(1);
    return QPDFObjectHandle::newReal(text == "-0" ? std::string("0") : std::string(text));
}

// A link annotation as cairo made them: no border, the area as /Rect, then either a URI
// action or a named destination. Names are text strings, as the name tree's keys are, so
// a reader matches them byte for byte.
QPDFObjectHandle linkAnnotation(QPDF& pdf, const PdfLink& link) {
    const Rect& r = link.area;
    auto annot = QPDFObjectHandle::newDictionary();
    annot.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
    annot.replaceKey("/Rect", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                       real(r.x), real(r.y), real(r.x + r.width), real(r.y + r.height)}));
    annot.replaceKey("/Border", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                    QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
                                    QPDFObjectHandle::newInteger(0)}));
    if (!link.uri.empty()) {
        auto action = QPDFObjectHandle::newDictionary();
        action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
        action.replaceKey("/URI", QPDFObjectHandle::newString(link.uri));
        annot.replaceKey("/A", action);
    } else {
        annot.replaceKey("/Dest", QPDFObjectHandle::newUnicodeString(link.destination));
    }
    return pdf.makeIndirectObject(annot);
}

// [page /XYZ left top 0]: the page at that spot, the zoom left as it is.
QPDFObjectHandle destinationArray(QPDFObjectHandle page, const PdfDestination& d) {
    return QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
        page, QPDFObjectHandle::newName("/XYZ"), real(d.at.x), real(d.at.y), QPDFObjectHandle::newInteger(0)});
}

void annotate(QPDF& pdf, const std::vector<PdfPageAnnotations>& pages) {
    const std::vector<QPDFPageObjectHelper> pageObjects = QPDFPageDocumentHelper(pdf).getAllPages();
    // The name tree as one sorted leaf, as cairo wrote it: keyed by the names' bytes in the
    // file, a later destination of a name replacing an earlier one.
    std::map<std::string, std::pair<QPDFObjectHandle, QPDFObjectHandle>> destinations;
    for (std::size_t i = 0; i < pages.size() && i < pageObjects.size(); ++i) {
        QPDFObjectHandle page = pageObjects[i].getObjectHandle();
        if (!pages[i].links.empty()) {
            QPDFObjectHandle annots = page.getKey("/Annots");
            if (!annots.isArray()) {
                annots = QPDFObjectHandle::newArray();
                page.replaceKey("/Annots", annots);
            }
            for (const PdfLink& link : pages[i].links) annots.appendItem(linkAnnotation(pdf, link));
        }
        for (const PdfDestination& d : pages[i].destinations) {
            QPDFObjectHandle key = QPDFObjectHandle::newUnicodeString(d.name);
            destinations.insert_or_assign(key.getStringValue(), std::pair(key, destinationArray(page, d)));
        }
    }
    if (destinations.empty()) return;
    std::vector<QPDFObjectHandle> leaf;
    leaf.reserve(2 * destinations.size());
    for (auto& [bytes, entry] : destinations) {
        leaf.push_back(entry.first);
        leaf.push_back(entry.second);
    }
    auto tree = QPDFObjectHandle::newDictionary();
    tree.replaceKey("/Names", QPDFObjectHandle::newArray(leaf));
    QPDFObjectHandle root = pdf.getRoot();
    QPDFObjectHandle names = root.getKey("/Names");
    if (!names.isDictionary()) {
        names = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        root.replaceKey("/Names", names);
    }
    names.replaceKey("/Dests", pdf.makeIndirectObject(tree));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> addPdfAnnotations(const std::vector<std::uint8_t>& document,
                                                           const std::vector<PdfPageAnnotations>& pages) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("drawn pages", reinterpret_cast<const char*>(document.data()), document.size());
        annotate(pdf, pages);
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        // The streams are cairo's, already compressed: copied, never decoded.
        writer.setCompressStreams(false);
        writer.setDecodeLevel(qpdf_dl_none);
        writer.write();
        if (pdf.anyWarnings()) log::warning("PDF links: the drawn pages read with warnings");
        std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        const auto* bytes = out->getBuffer();
        return std::vector<std::uint8_t>(bytes, bytes + out->getSize());
    } catch (const std::exception& e) {
        log::error(std::string("PDF links could not be added: ") + e.what());
        return std::nullopt;
    }
}

}  // namespace platform::gfx
