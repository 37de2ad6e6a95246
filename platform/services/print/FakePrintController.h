#pragma once
// A print controller for tests: keeps each job it is given and answers the outcome the test
// chose, on the main loop.
#include <vector>

#include "platform/services/print/PrintController.h"

namespace platform::services {

class FakePrintController : public PrintController {
public:
    struct Job {
        PrintInfo info;
        std::vector<std::uint8_t> pdf;
        std::optional<PageRange> pageRange;
    };
    bool isPrintingAvailable() override { return available; }
    void present(Completion completion) override;

    bool available = true;
    std::optional<PrintError> failure;  // set: the job fails with it
    std::vector<Job> jobs;
};

}  // namespace platform::services
