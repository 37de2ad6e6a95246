/*
 * Plays a print service whose queues, failure and slowness are set from outside, with one mutex
 * over the shared state. Look-ups and jobs wait on a condition variable while the service is held,
 * which frees the mutex, so setFailure(), printed() and release() still work meanwhile.
 */
#include "platform/services/print/FakePrintDestinations.h"

#include "platform/foundation/files/FileManager.h"

namespace platform::services {

FakePrintDestinations::FakePrintDestinations(std::vector<PrintDestination> queues) : queues_(std::move(queues)) {}

void FakePrintDestinations::waitWhileHeld(std::unique_lock<std::mutex>& lock) {
    released_.wait(lock, [this] { return !held_; });
}

std::vector<PrintDestination> FakePrintDestinations::destinations() {
    std::unique_lock<std::mutex> lock(mutex_);
    waitWhileHeld(lock);
    ++lookUps_;
    return queues_;
}

std::optional<PrintError> FakePrintDestinations::print(const std::string& pdfFile, const PrintJob& job) {
    // Read before the wait: the job keeps these bytes even if the file is deleted or rewritten
    // while the service is held.
    auto bytes = FileManager::contents(pdfFile);
    std::unique_lock<std::mutex> lock(mutex_);
    waitWhileHeld(lock);
    // Checked after the wait, so a failure set during a hold applies; it also wins over an
    // unreadable file.
    if (failure_) return failure_;
    if (!bytes) return PrintError{kPrintErrorDomainFile, 1, bytes.error};
    printed_.push_back({job, std::move(*bytes.value)});
    return std::nullopt;
}

void FakePrintDestinations::setFailure(std::optional<PrintError> failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = std::move(failure);
}

void FakePrintDestinations::hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
}

void FakePrintDestinations::release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

std::vector<FakePrintDestinations::Printed> FakePrintDestinations::printed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return printed_;
}

int FakePrintDestinations::lookUps() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lookUps_;
}

}  // namespace platform::services
