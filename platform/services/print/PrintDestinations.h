#pragma once
// The print queues a print panel offers, and handing a PDF file to one of them. Both calls may
// wait on the print service (a network round trip, a slow queue), so callers make them off
// the main thread; one object serves one call at a time.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/print/PrintController.h"

namespace platform::services {

struct PrintDestination {
    std::string name;         // the queue a job is sent to
    std::string description;  // what the service says of it (its description or place); may be empty
    bool isDefault = false;
};

struct PrintJob {
    std::string destination;
    std::string title;
    int copies = 1;
    PrintOrientation orientation = PrintOrientation::Portrait;
    PrintOutputType outputType = PrintOutputType::General;
    std::optional<PageRange> pageRange;
};

class PrintDestinations {
public:
    using Factory = std::function<std::shared_ptr<PrintDestinations>()>;

    virtual ~PrintDestinations() = default;
    // The queues, the default one first; empty when there is none or no print service answers.
    virtual std::vector<PrintDestination> destinations() = 0;
    // Sends the PDF file as one job; nothing when the service took it, else why not.
    virtual std::optional<PrintError> print(const std::string& pdfFile, const PrintJob& job) = 0;

    // The CUPS queues unless a test installed another factory.
    static std::shared_ptr<PrintDestinations> make();
    static void setFactory(Factory factory);
};

}  // namespace platform::services
