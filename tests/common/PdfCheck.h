#pragma once
// A PDF document checked the way `qpdf --check` does, through qpdf's library: read strictly
// (a damaged cross-reference table is an error, not something to rebuild), every object in
// the table parsed, every stream decoded. Also what the check wants to look at: the pages'
// link annotations, the named destinations and the pages' decoded content streams.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace pdfcheck {

// Everything the check complains of; empty for a sound document.
inline std::vector<std::string> problems(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> out;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.setAttemptRecovery(false);
        pdf.processMemoryFile("checked", reinterpret_cast<const char*>(bytes.data()), bytes.size());
        for (QPDFObjectHandle o : pdf.getAllObjects()) o.getTypeCode();
        QPDFPageDocumentHelper(pdf).getAllPages();
        Pl_Discard discard;
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&discard);
        writer.setDecodeLevel(qpdf_dl_all);
        writer.write();
        for (const auto& w : pdf.getWarnings()) out.push_back(w.what());
    } catch (const std::exception& e) {
        out.push_back(e.what());
    }
    return out;
}

// One link annotation as a reader sees it: its area (PDF space) and target.
struct Link {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string uri;
    std::string destination;
};

// A document opened for looking at its annotations; throws when it does not read strictly.
class Document {
public:
    explicit Document(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {
        pdf_.setSuppressWarnings(true);
        pdf_.setAttemptRecovery(false);
        pdf_.processMemoryFile("read", reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
    }

    int pages() { return static_cast<int>(QPDFPageDocumentHelper(pdf_).getAllPages().size()); }

    // The page's content streams, decoded and joined, as a reader draws them.
    std::string contents(int page) {
        Pl_Buffer buffer("contents");
        QPDFPageDocumentHelper(pdf_).getAllPages().at(page).pipeContents(&buffer);
        auto data = buffer.getBufferSharedPointer();
        return {reinterpret_cast<const char*>(data->getBuffer()), data->getSize()};
    }

    std::vector<Link> links(int page) {
        std::vector<Link> out;
        QPDFObjectHandle annots = QPDFPageDocumentHelper(pdf_).getAllPages().at(page).getObjectHandle().getKey("/Annots");
        if (!annots.isArray()) return out;
        for (QPDFObjectHandle a : annots.aitems()) {
            if (!a.isDictionary() || a.getKey("/Subtype").unparse() != "/Link") continue;
            Link link;
            QPDFObjectHandle r = a.getKey("/Rect");
            if (r.isRectangle()) {
                auto rect = r.getArrayAsRectangle();
                link = {rect.llx, rect.lly, rect.urx, rect.ury, {}, {}};
            }
            QPDFObjectHandle action = a.getKey("/A");
            if (action.isDictionary() && action.getKey("/URI").isString()) link.uri = action.getKey("/URI").getStringValue();
            if (a.getKey("/Dest").isString()) link.destination = a.getKey("/Dest").getUTF8Value();
            out.push_back(link);
        }
        return out;
    }

    // The page index (from 0) a named destination leads to; -1 when no page has it.
    int destinationPage(const std::string& name) {
        QPDFObjectHandle names = pdf_.getRoot().getKey("/Names");
        if (!names.isDictionary() || !names.getKey("/Dests").isDictionary()) return -1;
        QPDFNameTreeObjectHelper tree(names.getKey("/Dests"), pdf_);
        QPDFObjectHandle dest;
        if (!tree.findObject(name, dest) || !dest.isArray() || dest.getArrayNItems() < 1) return -1;
        const auto all = QPDFPageDocumentHelper(pdf_).getAllPages();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].getObjectHandle().getObjGen() == dest.getArrayItem(0).getObjGen()) return static_cast<int>(i);
        return -1;
    }

private:
    std::vector<std::uint8_t> bytes_;
    QPDF pdf_;
};

}  // namespace pdfcheck
