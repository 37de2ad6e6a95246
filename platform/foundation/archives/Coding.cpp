/*
 * Keeps one process-wide map from class name to a shared, read-only entry, filled by registration
 * and read under the same mutex by lookups.
 */
#include "platform/foundation/archives/Coding.h"

#include <map>
#include <mutex>

namespace platform {

namespace {
struct Table {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const CodingRegistry::Entry>> entries;
};
// Built on first use, so classes may register during static initialisation.
Table& table() {
    static Table t;
    return t;
}
}  // namespace

std::vector<std::string> Coding::codingClassChain() const {
    std::string name = codingClassName();
    if (auto entry = CodingRegistry::find(name)) return entry->chain;
    return {name, "NSObject"};
}

void CodingRegistry::registerClass(const std::string& name, std::vector<std::string> ancestors, Factory factory) {
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->chain.reserve(ancestors.size() + 1);
    entry->chain.push_back(name);
    for (auto& a : ancestors) entry->chain.push_back(std::move(a));
    entry->factory = std::move(factory);
    std::lock_guard lock(table().mutex);
    // The entry is complete before the lock is taken. Replacing one leaves the old entry alive for
    // callers still holding it from find().
    table().entries[name] = std::move(entry);
}

std::shared_ptr<const CodingRegistry::Entry> CodingRegistry::find(const std::string& name) {
    std::lock_guard lock(table().mutex);
    auto it = table().entries.find(name);
    return it == table().entries.end() ? nullptr : it->second;
}

}  // namespace platform
