/*
 * Checks a PDF, lets the user choose a printer in a panel, then sends the document to that queue
 * on another thread or, with no printer chosen, saves its pages to the documents folder. Each path
 * ends in the same answer function, which logs an error and passes the result to the completion.
 * The panel's callback holds copies of the document and job, not the controller, so later changes
 * to its fields do not affect a panel already showing.
 */
#include "platform/services/print/CupsPrintController.h"

#include <algorithm>
#include <filesystem>

#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/files/SafeFileName.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/OffMainThread.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/UUID.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/services/print/PrintDestinations.h"
#include "platform/services/print/PrintPanelController.h"
#include "platform/ui/controllers/AlertController.h"

namespace platform::services {
namespace {

constexpr const char* kAlertTitle = "Print";
// The text is localized first and %@ filled in afterwards, because the unfilled text is what gets
// looked up.
constexpr const char* kSavedAs = "No printer is set up. The PDF was saved as %@.";
constexpr const char* kNotPrinted = "The document was not printed: %@";
constexpr const char* kOk = "Ok";
constexpr const char* kDefaultName = "Document";

void tell(const std::string& message) {
    auto alert = ui::AlertController::create(localized(kAlertTitle), message);
    alert->addAction({localized(kOk), ui::AlertActionStyle::Cancel, {}});
    alert->show(true);
}

// Runs on a thread of its own: the PDF goes to a temporary file, the file to the queue.
std::optional<PrintError> sendToQueue(const std::shared_ptr<PrintDestinations>& destinations,
                                      const std::vector<std::uint8_t>& pdf, const PrintJob& job) {
    // A new UUID for each job keeps jobs sent at the same time from sharing a file.
    const std::string temp =
        (std::filesystem::path(Paths::temporaryFolder()) / ("print-" + newUUIDString() + ".pdf")).string();
    if (auto written = AtomicFile::write(temp, pdf); !written) return PrintError{kPrintErrorDomainFile, 1, written.error};
    auto error = destinations->print(temp, job);
    // The file goes whether or not the job was accepted, so a destination's print must be done
    // reading it when it returns.
    FileManager::removeItem(temp);
    return error;
}

}  // namespace

CupsPrintController::CupsPrintController(std::shared_ptr<PrintDestinations> destinations)
    : destinations_(std::move(destinations)) {}

std::optional<std::vector<std::uint8_t>> CupsPrintController::extractPages(const std::vector<std::uint8_t>& pdf,
                                                                          PageRange range) {
    auto doc = gfx::PdfDocument::fromData(pdf);
    if (!doc) return std::nullopt;
    int first = std::max(range.location, 0);
    // The range is cut to the pages that exist: location 2, length 5 in a document of 4 pages
    // gives first 2 and last 4, so the pages at index 2 and 3. A range of length 0 or wholly
    // outside the document gives nothing.
    int last = std::min(range.location + range.length, doc->pageCount());
    if (first >= last) return std::nullopt;
    Size size = doc->pageSize(first);
    gfx::PdfContext out(Rect{0, 0, size.width, size.height});
    for (int i = first; i < last; ++i) {
        // Pages may differ in size, so each one begins with its own rectangle.
        Size page = doc->pageSize(i);
        Rect r{0, 0, page.width, page.height};
        out.beginPage(r);
        doc->drawPage(i, out, r);
        out.endPage();
    }
    return out.finish();
}

void CupsPrintController::present(Completion completion) {
    auto answer = [completion](bool done, const std::optional<PrintError>& error) {
        if (error) log::error("Printing: " + error->localizedDescription);
        if (completion) dispatchMain([completion, done, error] { completion(done, error); });
    };
    // What could never print fails before any panel shows.
    if (!gfx::PdfDocument::fromData(printingItem))
        return answer(false, PrintError{kPrintErrorDomainDocument, 1, "The document to print is not a PDF."});
    // These pages are what gets saved when there is no printer. A queue gets the whole document
    // with the range in the job; sending the extracted pages too would apply the range twice,
    // asking for pages 3-5 of a document that holds only three.
    std::vector<std::uint8_t> pages = printingItem;
    if (pageRange) {
        auto extracted = extractPages(printingItem, *pageRange);
        if (!extracted) return answer(false, PrintError{kPrintErrorDomainDocument, 2, "The page range holds no page of the document."});
        pages = std::move(*extracted);
    }

    auto destinations = destinations_ ? destinations_ : PrintDestinations::make();
    PrintJob job;
    job.title = printInfo.jobName.empty() ? kDefaultName : printInfo.jobName;
    job.orientation = printInfo.orientation;
    job.outputType = printInfo.outputType;
    job.pageRange = pageRange;
    auto outcome = outcome_;
    auto document = printingItem;
    auto panel = std::make_shared<PrintPanelController>(
        destinations, [answer, destinations, job, outcome, document, pages](const std::optional<PrintPanelController::Choice>& choice) {
            // No choice means the user left the panel: done is false and there is no error, which
            // tells it apart from a failure.
            if (!choice) return answer(false, std::nullopt);
            if (!choice->destination) {
                // No printer: the pages are kept where the user finds them, and the user is told where.
                const std::string folder = Paths::documentsFolder();
                const std::string path = (std::filesystem::path(folder) / uniqueFileName(folder, job.title, "pdf")).string();
                if (auto written = AtomicFile::write(path, pages); !written) {
                    PrintError error{kPrintErrorDomainFile, 1, written.error};
                    tell(format(localized(kNotPrinted), error.localizedDescription));
                    return answer(false, error);
                }
                outcome->savedPath = path;
                log::info("Printed to " + path);
                tell(format(localized(kSavedAs), path));
                return answer(true, std::nullopt);
            }
            // The captured job is const in this lambda, so the chosen queue and copies go into a
            // copy of it.
            PrintJob sent = job;
            sent.destination = *choice->destination;
            sent.copies = choice->copies;
            runOffMainThread([destinations, document, sent] { return sendToQueue(destinations, document, sent); },
                             [answer](std::optional<PrintError> error) {
                                 // No error means the job was accepted, so done is simply the
                                 // absence of one. A failure is shown to the user as well as
                                 // passed to the completion.
                                 if (error) tell(format(localized(kNotPrinted), error->localizedDescription));
                                 answer(!error, error);
                             });
        });
    panel_ = panel;
    panel->show(sourceBarButtonItem);
}

}  // namespace platform::services
