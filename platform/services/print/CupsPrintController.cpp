#include "platform/services/print/CupsPrintController.h"

#include <cups/cups.h>

#include <algorithm>
#include <filesystem>

#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/files/SafeFileName.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/UUID.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/PdfDocument.h"

namespace platform::services {

std::optional<std::string> CupsPrintController::printerName() {
    if (!usePrintService_) return std::nullopt;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return std::nullopt;
    std::string name = dest->name;
    cupsFreeDests(1, dest);
    return name;
}

std::optional<std::vector<std::uint8_t>> CupsPrintController::extractPages(const std::vector<std::uint8_t>& pdf,
                                                                          PageRange range) {
    auto doc = gfx::PdfDocument::fromData(pdf);
    if (!doc) return std::nullopt;
    int first = std::max(range.location, 0);
    int last = std::min(range.location + range.length, doc->pageCount());
    if (first >= last) return std::nullopt;
    Size size = doc->pageSize(first);
    gfx::PdfContext out(Rect{0, 0, size.width, size.height});
    for (int i = first; i < last; ++i) {
        Size page = doc->pageSize(i);
        Rect r{0, 0, page.width, page.height};
        out.beginPage(r);
        doc->drawPage(i, out, r);
        out.endPage();
    }
    return out.finish();
}

std::optional<PrintError> CupsPrintController::printWithCups(const std::string& printer,
                                                             const std::vector<std::uint8_t>& pdf) {
    std::string temp = (std::filesystem::path(Paths::temporaryFolder()) / ("print-" + newUUIDString() + ".pdf")).string();
    if (auto written = AtomicFile::write(temp, pdf); !written)
        return PrintError{kPrintErrorDomainFile, 1, written.error};
    cups_option_t* options = nullptr;
    int count = 0;
    count = cupsAddOption("orientation-requested", printInfo.orientation == PrintOrientation::Landscape ? "4" : "3",
                          count, &options);
    if (printInfo.outputType == PrintOutputType::Grayscale) count = cupsAddOption("print-color-mode", "monochrome", count, &options);
    if (pageRange && pageRange->length > 0) {
        std::string ranges = std::to_string(pageRange->location + 1) + "-" + std::to_string(pageRange->location + pageRange->length);
        count = cupsAddOption("page-ranges", ranges.c_str(), count, &options);
    }
    std::string title = printInfo.jobName.empty() ? "Document" : printInfo.jobName;
    jobId_ = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.c_str(), temp.c_str(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    FileManager::removeItem(temp);
    if (jobId_ == 0) return PrintError{kPrintErrorDomainCups, static_cast<int>(cupsLastError()), cupsLastErrorString()};
    return std::nullopt;
}

std::optional<PrintError> CupsPrintController::saveToDocuments(const std::vector<std::uint8_t>& pdf) {
    std::vector<std::uint8_t> pages = pdf;
    if (pageRange) {
        auto extracted = extractPages(pdf, *pageRange);
        if (!extracted) return PrintError{kPrintErrorDomainDocument, 2, "The page range holds no page of the document."};
        pages = std::move(*extracted);
    }
    std::string folder = Paths::documentsFolder();
    std::string name = uniqueFileName(folder, printInfo.jobName.empty() ? "Document" : printInfo.jobName, "pdf");
    std::string path = (std::filesystem::path(folder) / name).string();
    if (auto written = AtomicFile::write(path, pages); !written) return PrintError{kPrintErrorDomainFile, 1, written.error};
    savedPath_ = path;
    log::info("Printed to " + path);
    return std::nullopt;
}

void CupsPrintController::present(Completion completion) {
    std::optional<PrintError> error;
    if (!gfx::PdfDocument::fromData(printingItem)) {
        error = PrintError{kPrintErrorDomainDocument, 1, "The document to print is not a PDF."};
    } else if (auto printer = printerName()) {
        error = printWithCups(*printer, printingItem);
    } else {
        error = saveToDocuments(printingItem);
    }
    if (error) log::error("Printing: " + error->localizedDescription);
    if (completion) dispatchMain([completion, error] { completion(!error, error); });
}

}  // namespace platform::services
