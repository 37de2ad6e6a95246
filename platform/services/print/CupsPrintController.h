#pragma once
// Printing through the print panel: the user picks a print queue and the number of copies, or
// cancels (nothing is printed). The job then goes to the queue off the main thread, with the
// orientation, colour mode and page range as job options. With no queue the panel says so,
// and Print saves the PDF (only the pages of the range) in the Documents folder under the
// job's name, and an alert says where. A document that is not a PDF, or a range that holds
// none of its pages, fails at once, without a panel.
//
// The completion (on the main loop): printed or saved (true); cancelled (false, no error);
// failed (false, the error, which an alert also shows).
#include <memory>

#include "platform/services/print/PrintController.h"

namespace platform::services {

class PrintDestinations;
class PrintPanelController;

class CupsPrintController : public PrintController {
public:
    // `destinations`: the queues to offer; none: the standard ones (PrintDestinations::make()).
    explicit CupsPrintController(std::shared_ptr<PrintDestinations> destinations = nullptr);

    bool isPrintingAvailable() override { return true; }
    void present(Completion completion) override;

    // The panel while it is shown.
    std::shared_ptr<PrintPanelController> panel() const { return panel_.lock(); }
    // Where the last PDF was saved for want of a printer; empty before.
    std::string savedPath() const { return outcome_->savedPath; }

    // The pages of `range` of a PDF as a new PDF; nothing when the PDF cannot be read or the
    // range holds no page of it.
    static std::optional<std::vector<std::uint8_t>> extractPages(const std::vector<std::uint8_t>& pdf, PageRange range);

private:
    // Shared with the panel's answer, which may come after this controller is gone.
    struct Outcome {
        std::string savedPath;
    };

    std::shared_ptr<PrintDestinations> destinations_;
    std::shared_ptr<Outcome> outcome_ = std::make_shared<Outcome>();
    std::weak_ptr<PrintPanelController> panel_;
};

}  // namespace platform::services
