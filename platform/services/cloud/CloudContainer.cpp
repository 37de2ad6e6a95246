/*
 * Holds the one container the process shares, made on first use and replaceable at any time. Both
 * entry points take the same mutex and register a reset that puts null back, after which the next
 * shared() makes a new folder container.
 */
#include "platform/services/cloud/CloudContainer.h"

#include <mutex>

#include "platform/foundation/runtime/Reset.h"
#include "platform/services/cloud/FolderCloudContainer.h"

namespace platform::services {
namespace {

std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}

// Returns a reference to the slot itself, so callers hold sharedMutex() for as long as they use
// it.
std::shared_ptr<CloudContainer>& sharedContainer() {
    static std::shared_ptr<CloudContainer> container;
    return container;
}

}  // namespace

std::shared_ptr<CloudContainer> CloudContainer::shared() {
    std::lock_guard<std::mutex> lock(sharedMutex());
    if (!sharedContainer()) {
        sharedContainer() = FolderCloudContainer::make();
        registerReset("services.CloudContainer", [] { setShared(nullptr); });
    }
    return sharedContainer();
}

void CloudContainer::setShared(std::shared_ptr<CloudContainer> container) {
    std::shared_ptr<CloudContainer> old;
    {
        std::lock_guard<std::mutex> lock(sharedMutex());
        old = std::move(sharedContainer());
        sharedContainer() = std::move(container);
        registerReset("services.CloudContainer", [] { setShared(nullptr); });
    }
    // Released outside the lock: its watcher thread may be delivering.
}

}  // namespace platform::services
