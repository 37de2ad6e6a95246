/*
 * Keeps observers in registration order and calls the matching ones in that order. A post collects
 * the matching entries under the mutex and calls them with it released, so an observer may itself
 * add, remove or post. Entries are shared: one taken off the list during a post stays alive until
 * that post ends, and its removed flag makes the post skip it.
 */
#include "platform/foundation/runtime/NotificationCenter.h"

#include <algorithm>

#include "platform/foundation/runtime/Reset.h"

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = [] {
        auto* made = new NotificationCenter();  // lives for the whole process; reset empties it
        registerReset("platform.NotificationCenter", [made] { made->removeAll(); });
        return made;
    }();
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, const void* sender,
                                                          Observer observer, const void* owner) {
    std::lock_guard<std::mutex> lock(mutex_);
    Token token = nextToken_++;
    entries_.push_back(std::make_shared<Entry>(Entry{token, name, sender, owner, std::move(observer)}));
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    // Declared outside the locked block, so that if this is the last reference, the observer and
    // what it captured are destroyed after the mutex is released. A captured object whose
    // destructor calls the centre would otherwise lock the mutex a second time on the same thread.
    std::shared_ptr<Entry> removed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return e->token == token; });
        if (it == entries_.end()) return;
        (*it)->removed = true;
        removed = std::move(*it);
        entries_.erase(it);
    }
}

void NotificationCenter::removeObserversOf(const void* owner) {
    std::vector<std::shared_ptr<Entry>> removed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stable, because the order of entries_ is the order in which posts call the observers
        // that stay.
        auto keep = std::stable_partition(entries_.begin(), entries_.end(), [&](auto& e) { return e->owner != owner; });
        for (auto it = keep; it != entries_.end(); ++it) {
            (*it)->removed = true;
            removed.push_back(std::move(*it));
        }
        entries_.erase(keep, entries_.end());
    }
}

void NotificationCenter::removeAll() {
    std::vector<std::shared_ptr<Entry>> removed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& e : entries_) e->removed = true;
        removed.swap(entries_);
    }
}

void NotificationCenter::post(const Notification& notification) {
    // An observer added while this post is calling others is not in this list and first hears a
    // later post.
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& e : entries_) {
            if (!e->name.empty() && e->name != notification.name) continue;
            if (e->sender != nullptr && e->sender != notification.sender) continue;
            matching.push_back(e);
        }
    }
    for (auto& e : matching) {
        bool removed;
        {
            // Read afresh before each call: an earlier observer of this same post, or another
            // thread, may have removed this one since the list was made.
            std::lock_guard<std::mutex> lock(mutex_);
            removed = e->removed;
        }
        if (!removed && e->observer) e->observer(notification);
    }
}

void NotificationCenter::post(const std::string& name, const void* sender) {
    post(Notification{name, sender, nullptr});
}

void NotificationCenter::post(const std::string& name, const void* sender, UserInfo userInfo) {
    post(Notification{name, sender, std::make_shared<const UserInfo>(std::move(userInfo))});
}

}  // namespace platform
