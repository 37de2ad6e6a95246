#include "core/SaveSet.h"

#include <atomic>

#include "core/kivLink.h"
#include "core/kivObject.h"

namespace {

// Only grows: a set is trusted while it began at the current value. A reset of the process
// state needs nothing, since every set begins untrusted.
std::atomic<uint64_t>& epoch() {
    static std::atomic<uint64_t> value{1};
    return value;
}

template <class T>
std::vector<std::shared_ptr<T>> take(std::unordered_map<const T*, std::weak_ptr<T>>& map) {
    std::vector<std::shared_ptr<T>> out;
    out.reserve(map.size());
    for (auto& [key, weak] : map) {
        if (auto r = weak.lock(); r && r.get() == key) out.push_back(std::move(r));
    }
    map.clear();
    return out;
}

template <class T>
bool held(const std::unordered_map<const T*, std::weak_ptr<T>>& map, const T& record) {
    auto it = map.find(&record);
    return it != map.end() && it->second.lock().get() == &record;
}

}  // namespace

bool SaveSet::trusted() const { return trusted_ && epoch_ == epoch().load(std::memory_order_relaxed); }

void SaveSet::restart() {
    objects_.clear();
    links_.clear();
    trusted_ = true;
    epoch_ = epoch().load(std::memory_order_relaxed);
}

void SaveSet::distrustAll() { epoch().fetch_add(1, std::memory_order_relaxed); }

void SaveSet::add(kivObject& o) {
    if (!trusted()) return;
    objects_[&o] = o.weak_from_this();
}

void SaveSet::add(kivLink& l) {
    if (!trusted()) return;
    links_[&l] = l.weak_from_this();
}

bool SaveSet::holds(const kivObject& o) const { return held(objects_, o); }

bool SaveSet::holds(const kivLink& l) const { return held(links_, l); }

std::vector<std::shared_ptr<kivObject>> SaveSet::takeObjects() { return take(objects_); }

std::vector<std::shared_ptr<kivLink>> SaveSet::takeLinks() { return take(links_); }
