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
std::vector<std::shared_ptr<T>> take(PointerMap<const T*, std::weak_ptr<T>>& map) {
    std::vector<std::shared_ptr<T>> out;
    out.reserve(map.size());
    map.forEach([&](const T* key, const std::weak_ptr<T>& weak) {
        if (auto r = weak.lock(); r && r.get() == key) out.push_back(std::move(r));
    });
    map.clear();
    return out;
}

template <class T>
bool held(const PointerMap<const T*, std::weak_ptr<T>>& map, const T& record) {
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

namespace {

// A live entry at the record's address is the record's own (a marked record is marked again at
// every move of a drag): only a new or expired one takes the record.
template <class T>
void note(PointerMap<const T*, std::weak_ptr<T>>& map, T& r) {
    auto [it, added] = map.try_emplace(&r);
    if (added || it->second.expired()) it->second = r.weak_from_this();
}

}  // namespace

void SaveSet::add(kivObject& o) {
    if (trusted()) note(objects_, o);
}

void SaveSet::add(kivLink& l) {
    if (trusted()) note(links_, l);
}

void SaveSet::reserve(std::size_t objects, std::size_t links) {
    // An untrusted set keeps no marks.
    if (!trusted()) return;
    // Marked at every move of a drag, they are mostly in the set already from the second on.
    objects_.reserve(objects);
    links_.reserve(links);
}

bool SaveSet::holds(const kivObject& o) const { return held(objects_, o); }

bool SaveSet::holds(const kivLink& l) const { return held(links_, l); }

std::vector<std::shared_ptr<kivObject>> SaveSet::takeObjects() { return take(objects_); }

std::vector<std::shared_ptr<kivLink>> SaveSet::takeLinks() { return take(links_); }
