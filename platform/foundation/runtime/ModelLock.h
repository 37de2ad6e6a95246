#pragma once
// The process-wide model lock. A background job holds it for its whole run; main-loop handlers
// that touch the model take it with a try and, when a job holds it, defer instead of blocking
// (the main loop never waits for a job). Recursive, so nested handlers on one thread may take
// it again.
#include <functional>

namespace platform {

bool tryLockModel();
// Blocking: for the job thread only.
void lockModel();
void unlockModel();

// Holds the model lock for a scope if a try gets it.
class ModelTryLock {
public:
    ModelTryLock() : owns_(tryLockModel()) {}
    ~ModelTryLock() {
        if (owns_) unlockModel();
    }
    ModelTryLock(const ModelTryLock&) = delete;
    ModelTryLock& operator=(const ModelTryLock&) = delete;
    bool ownsLock() const { return owns_; }
    explicit operator bool() const { return owns_; }

private:
    bool owns_;
};

// Main thread: runs `fn` now under the model lock, or, while a job holds it, tries again on the
// main loop every `retryDelay` seconds until it gets it. Returns whether `fn` ran now.
bool runOrDefer(std::function<void()> fn, double retryDelay);

}  // namespace platform
