#include "platform/foundation/runtime/Reset.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {

struct Entry {
    std::string key;
    std::function<void()> reset;
};

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

std::vector<Entry>& registry() {
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace

void registerReset(const std::string& key, std::function<void()> reset) {
    std::lock_guard<std::mutex> lock(registryMutex());
    for (auto& e : registry()) {
        if (e.key == key) {
            e.reset = std::move(reset);
            return;
        }
    }
    registry().push_back({key, std::move(reset)});
}

void resetProcessState() {
    std::vector<Entry> entries;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        entries = registry();
    }
    // Outside the lock: a reset may register state again.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->reset) it->reset();
    }
}

bool& resettableSwitch(const std::string& key, bool initial) {
    // Kept for the life of the process: a reset may run after the code that made it returned.
    static auto* switches = new std::map<std::string, std::unique_ptr<bool>>;
    static std::mutex* guard = new std::mutex;
    std::lock_guard<std::mutex> lock(*guard);
    auto [it, fresh] = switches->try_emplace(key);
    if (fresh) {
        it->second = std::make_unique<bool>(initial);
        bool* value = it->second.get();
        registerReset(key, [value, initial] { *value = initial; });
    }
    return *it->second;
}

}  // namespace platform
