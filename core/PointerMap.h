#pragma once
// A hash map from record addresses to small values, kept in one table (open addressing,
// linear probing), for indexes with an entry per member or link of a large diagram: no
// allocation per entry, and a look-up reads one or two neighbouring slots.
//
// Invariants:
// - a key is never null (null marks a free slot);
// - every entry lies in the unbroken run of taken slots that starts at its key's home slot,
//   so a look-up stops at the first free slot; erasing shifts the later entries of the run
//   back so that no gap opens in it (no tombstones);
// - at most seven eighths of the slots are taken; the table doubles before more would be.
// An entry's address (what find and try_emplace return) holds until the next insertion or
// erasure, which may move entries.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

template <class K, class V>
class PointerMap {
    static_assert(std::is_pointer_v<K>, "keys are addresses");

public:
    struct Entry {
        K first = nullptr;
        V second{};
    };
    using iterator = Entry*;
    using const_iterator = const Entry*;

    PointerMap() = default;
    PointerMap(const PointerMap&) = delete;
    PointerMap& operator=(const PointerMap&) = delete;
    PointerMap(PointerMap&& other) noexcept { swap(other); }
    PointerMap& operator=(PointerMap&& other) noexcept {
        PointerMap moved(std::move(other));
        swap(moved);
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Room for `n` entries without growing.
    void reserve(std::size_t n) {
        std::size_t want = kMinSlots;
        while (want / 8 * 7 < n) want *= 2;
        if (want > slotCount_) rehash(want);
    }
    void clear() {
        slots_.reset();
        slotCount_ = 0;
        size_ = 0;
    }
    // Empty, keeping the table: a map refilled with as many entries again touches no fresh
    // memory.
    void clearKeepingRoom() {
        for (std::size_t i = 0; i < slotCount_; ++i) slots_[i] = Entry{};
        size_ = 0;
    }
    // Starts reading the slot where a look-up of `key` begins. A walk that knows its keys some
    // steps ahead overlaps its look-ups in a table larger than the cache.
    void prefetch(K key) const {
        if (slotCount_ != 0) __builtin_prefetch(&slots_[home(key)]);
    }

    iterator end() { return nullptr; }
    const_iterator end() const { return nullptr; }
    iterator find(K key) { return const_cast<iterator>(std::as_const(*this).find(key)); }
    const_iterator find(K key) const {
        // Null marks a free slot: it is never a key.
        if (size_ == 0 || key == nullptr) return nullptr;
        for (std::size_t i = home(key);; i = next(i)) {
            const Entry& e = slots_[i];
            if (e.first == key) return &e;
            if (e.first == nullptr) return nullptr;
        }
    }
    std::size_t count(K key) const { return find(key) != nullptr ? 1 : 0; }
    V& at(K key) { return const_cast<V&>(std::as_const(*this).at(key)); }
    const V& at(K key) const {
        const_iterator it = find(key);
        if (it == nullptr) throw std::out_of_range("PointerMap::at");
        return it->second;
    }

    // The entry of `key`, made from `args` when there is none; true when it was made.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(K key, Args&&... args) {
        if (key == nullptr) throw std::invalid_argument("PointerMap: a null key");
        if ((size_ + 1) * 8 > slotCount_ * 7) rehash(slotCount_ == 0 ? kMinSlots : slotCount_ * 2);
        for (std::size_t i = home(key);; i = next(i)) {
            Entry& e = slots_[i];
            if (e.first == key) return {&e, false};
            if (e.first == nullptr) {
                e.first = key;
                e.second = V(std::forward<Args>(args)...);
                ++size_;
                return {&e, true};
            }
        }
    }
    V& operator[](K key) { return try_emplace(key).first->second; }

    void erase(iterator it) {
        std::size_t gap = static_cast<std::size_t>(it - slots_.get());
        // Later entries of the run move back into the gap unless their home lies after it
        // (cyclically), where the gap does not break their run.
        for (std::size_t j = next(gap);; j = next(j)) {
            Entry& e = slots_[j];
            if (e.first == nullptr) break;
            const std::size_t h = home(e.first);
            const bool movable = gap <= j ? (h <= gap || h > j) : (h <= gap && h > j);
            if (movable) {
                slots_[gap] = std::move(e);
                gap = j;
            }
        }
        slots_[gap] = Entry{};
        --size_;
    }
    std::size_t erase(K key) {
        iterator it = find(key);
        if (it == nullptr) return 0;
        erase(it);
        return 1;
    }

    // Calls f(key, value) for every entry, in no particular order.
    template <class F>
    void forEach(F&& f) const {
        for (std::size_t i = 0; i < slotCount_; ++i)
            if (slots_[i].first != nullptr) f(slots_[i].first, slots_[i].second);
    }

    void swap(PointerMap& other) noexcept {
        std::swap(slots_, other.slots_);
        std::swap(slotCount_, other.slotCount_);
        std::swap(size_, other.size_);
        std::swap(shift_, other.shift_);
    }

private:
    static constexpr std::size_t kMinSlots = 16;

    std::size_t home(K key) const {
        // Fibonacci hashing: the high bits of the product spread addresses that differ only
        // in their low bits (records of one size, one after another).
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> shift_);
    }
    std::size_t next(std::size_t i) const { return (i + 1) & (slotCount_ - 1); }

    void rehash(std::size_t slots) {
        std::unique_ptr<Entry[]> old = std::move(slots_);
        const std::size_t oldCount = slotCount_;
        slots_ = std::make_unique<Entry[]>(slots);
        slotCount_ = slots;
        shift_ = 64;
        for (std::size_t s = slots; s > 1; s /= 2) --shift_;
        for (std::size_t i = 0; i < oldCount; ++i) {
            if (old[i].first == nullptr) continue;
            std::size_t j = home(old[i].first);
            while (slots_[j].first != nullptr) j = next(j);
            slots_[j] = std::move(old[i]);
        }
    }

    std::unique_ptr<Entry[]> slots_;
    std::size_t slotCount_ = 0;
    std::size_t size_ = 0;
    unsigned shift_ = 64;
};
