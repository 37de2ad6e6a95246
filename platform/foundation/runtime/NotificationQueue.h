#pragma once
// The default notification queue: posts "when idle", that is at the main loop's idle point,
// through the default centre. Pending posts with the same name and sender are coalesced into
// one, unless a post carries user info: such a post is never merged, and neither merges another.
// Delivery touches the model, so it waits (posts stay pending) while a job holds the model lock.
// enqueue from another thread hops to the main loop first.
#include <cstdint>
#include <deque>
#include <string>

#include "platform/foundation/runtime/NotificationCenter.h"

namespace platform {

class NotificationQueue {
public:
    static NotificationQueue& defaultQueue();

    void enqueueWhenIdle(const Notification& notification);
    void enqueueWhenIdle(const std::string& name, const void* sender = nullptr);
    void enqueueWhenIdle(const std::string& name, const void* sender, UserInfo userInfo);

    // Main thread: posts what is pending now (the run loop's idle point calls it).
    void postPending();
    std::size_t pendingCount() const { return pending_.size(); }

private:
    NotificationQueue();
    void ensureObserving();
    void reset();

    std::deque<Notification> pending_;
    std::uint64_t observedGeneration_ = 0;
};

}  // namespace platform
