#pragma once
// Named notifications delivered synchronously to observers, by name and optional sender.
// Thread-safe; observers run on the posting thread. An observer removed while a post is under
// way is not called after its removal.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

using UserInfo = std::map<std::string, std::any>;

struct Notification {
    std::string name;
    const void* sender = nullptr;  // an identity only; nil allowed
    std::shared_ptr<const UserInfo> userInfo;  // null when the post carried none

    // The value under `key` when present and of type T, else null.
    template <class T>
    const T* info(const std::string& key) const {
        if (!userInfo) return nullptr;
        auto it = userInfo->find(key);
        return it == userInfo->end() ? nullptr : std::any_cast<T>(&it->second);
    }
};

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    static NotificationCenter& defaultCenter();

    // `name` empty: every name; `sender` null: any sender. `owner` groups observers for
    // removeObserversOf.
    Token addObserver(const std::string& name, const void* sender, Observer observer, const void* owner = nullptr);
    void removeObserver(Token token);
    void removeObserversOf(const void* owner);

    void post(const Notification& notification);
    void post(const std::string& name, const void* sender = nullptr);
    void post(const std::string& name, const void* sender, UserInfo userInfo);

    void removeAll();

private:
    struct Entry {
        Token token;
        std::string name;
        const void* sender;
        const void* owner;
        Observer observer;
        bool removed = false;  // guarded by mutex_
    };
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    Token nextToken_ = 1;
};

}  // namespace platform
