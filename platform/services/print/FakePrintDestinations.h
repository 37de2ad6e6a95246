#pragma once
// A print service for tests: answers the queues the test lists, keeps every job it is sent
// (the PDF's bytes, read when the job comes, and how it was asked for), and fails jobs with
// the error the test chose. hold() makes the service slow: look-ups and jobs wait until
// release(). Safe to call from any thread.
#include <condition_variable>
#include <mutex>

#include "platform/services/print/PrintDestinations.h"

namespace platform::services {

class FakePrintDestinations : public PrintDestinations {
public:
    struct Printed {
        PrintJob job;
        std::vector<std::uint8_t> pdf;
    };

    explicit FakePrintDestinations(std::vector<PrintDestination> queues = {});

    std::vector<PrintDestination> destinations() override;
    std::optional<PrintError> print(const std::string& pdfFile, const PrintJob& job) override;

    void setFailure(std::optional<PrintError> failure);
    void hold();
    void release();
    std::vector<Printed> printed() const;
    int lookUps() const;

private:
    void waitWhileHeld(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::vector<PrintDestination> queues_;
    std::optional<PrintError> failure_;
    std::vector<Printed> printed_;
    bool held_ = false;
    int lookUps_ = 0;
};

}  // namespace platform::services
