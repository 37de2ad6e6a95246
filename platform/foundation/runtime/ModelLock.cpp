/*
 * Wraps one process-wide recursive mutex and turns a failed try for it into a delayed retry on the
 * main loop.
 */
#include "platform/foundation/runtime/ModelLock.h"

#include <memory>
#include <mutex>

#include "platform/foundation/runtime/RunLoop.h"

namespace platform {
namespace {

std::recursive_mutex& modelMutex() {
    static std::recursive_mutex m;
    return m;
}

}  // namespace

bool tryLockModel() {
    return modelMutex().try_lock();
}

void lockModel() {
    modelMutex().lock();
}

void unlockModel() {
    modelMutex().unlock();
}

bool runOrDefer(std::function<void()> fn, double retryDelay) {
    if (!fn) return true;
    if (tryLockModel()) {
        fn();
        unlockModel();
        return true;
    }
    // Mutable, so that fn can be moved on into the next try instead of copied; one pending retry
    // carries it at a time.
    RunLoop::main().performAfterDelay(retryDelay, [fn = std::move(fn), retryDelay]() mutable {
        runOrDefer(std::move(fn), retryDelay);
    });
    return false;
}

}  // namespace platform
