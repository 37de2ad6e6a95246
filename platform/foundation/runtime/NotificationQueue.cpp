/*
 * Collects notifications on the main thread and hands them to the default centre in the order they
 * were queued. Enqueuing makes sure postPending is registered as an idle observer of the current
 * loop generation, and the loop's idle point then drains the queue.
 */
#include "platform/foundation/runtime/NotificationQueue.h"

#include <utility>

#include "platform/foundation/runtime/ModelLock.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"

namespace platform {

NotificationQueue& NotificationQueue::defaultQueue() {
    static NotificationQueue* queue = [] {
        RunLoop::main();
        NotificationCenter::defaultCenter();  // both reset after the queue
        auto* made = new NotificationQueue();  // lives for the whole process; reset empties it
        registerReset("platform.NotificationQueue", [made] { made->reset(); });
        return made;
    }();
    return *queue;
}

NotificationQueue::NotificationQueue() = default;

void NotificationQueue::ensureObserving() {
    RunLoop& loop = RunLoop::main();
    if (observedGeneration_ == loop.generation()) return;
    observedGeneration_ = loop.generation();
    loop.addIdleObserver([this] { postPending(); });
}

void NotificationQueue::enqueueWhenIdle(const Notification& notification) {
    if (!RunLoop::isMainThread()) {
        // pending_ has no mutex, so it is changed on the main thread alone. The lambda takes its
        // own copy, as the caller's notification may be gone when it runs.
        RunLoop::main().dispatch([this, notification] { enqueueWhenIdle(notification); });
        return;
    }
    ensureObserving();
    if (!notification.userInfo) {
        // The waiting one keeps its place: queuing A, B, A without user info posts A, then B.
        for (const auto& pending : pending_) {
            if (!pending.userInfo && pending.name == notification.name && pending.sender == notification.sender)
                return;  // coalesced into the one already waiting
        }
    }
    pending_.push_back(notification);
}

void NotificationQueue::enqueueWhenIdle(const std::string& name, const void* sender) {
    enqueueWhenIdle(Notification{name, sender, nullptr});
}

void NotificationQueue::enqueueWhenIdle(const std::string& name, const void* sender, UserInfo userInfo) {
    enqueueWhenIdle(Notification{name, sender, std::make_shared<const UserInfo>(std::move(userInfo))});
}

void NotificationQueue::postPending() {
    if (pending_.empty()) return;
    // Observers touch the model: while a job holds it, the posts wait for a later idle point.
    ModelTryLock lock;
    if (!lock) return;
    // Taken out whole before posting, so that an observer that enqueues adds to pending_ and not
    // to the deque being walked; its notification waits for the next call.
    auto batch = std::move(pending_);
    pending_.clear();
    for (const auto& notification : batch) NotificationCenter::defaultCenter().post(notification);
}

void NotificationQueue::reset() {
    // Moved to a local so that the old notifications are destroyed on return, when the queue is
    // already empty and its generation cleared.
    auto pending = std::move(pending_);
    pending_.clear();
    observedGeneration_ = 0;
}

}  // namespace platform
