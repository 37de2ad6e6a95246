#pragma once
// The print queues of the CUPS service this machine uses (its own or the one its client
// configuration names), and jobs sent to them with the copies, orientation, colour mode and
// page range as job options.
#include "platform/services/print/PrintDestinations.h"

namespace platform::services {

class CupsDestinations : public PrintDestinations {
public:
    std::vector<PrintDestination> destinations() override;
    std::optional<PrintError> print(const std::string& pdfFile, const PrintJob& job) override;
};

}  // namespace platform::services
