#include "platform/foundation/runtime/Reset.h"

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

}  // namespace platform
