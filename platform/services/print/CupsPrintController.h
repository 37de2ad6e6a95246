#pragma once
// Prints through the default CUPS destination (orientation and page range become job
// options). With no print service, or when told not to use one, the PDF (only the pages
// of the range) is saved in the Documents folder under the job's name instead; the
// completion then reports it as done, and savedPath() says where it went.
#include "platform/services/print/PrintController.h"

namespace platform::services {

class CupsPrintController : public PrintController {
public:
    explicit CupsPrintController(bool usePrintService = true) : usePrintService_(usePrintService) {}

    bool isPrintingAvailable() override { return true; }
    // The default CUPS destination's name; nothing when no print service answers.
    std::optional<std::string> printerName();
    void present(Completion completion) override;

    const std::string& savedPath() const { return savedPath_; }
    int jobId() const { return jobId_; }

    // The pages of `range` of a PDF as a new PDF; nothing when the PDF cannot be read or the
    // range holds no page of it.
    static std::optional<std::vector<std::uint8_t>> extractPages(const std::vector<std::uint8_t>& pdf, PageRange range);

private:
    std::optional<PrintError> printWithCups(const std::string& printer, const std::vector<std::uint8_t>& pdf);
    std::optional<PrintError> saveToDocuments(const std::vector<std::uint8_t>& pdf);

    bool usePrintService_;
    std::string savedPath_;
    int jobId_ = 0;
};

}  // namespace platform::services
