#pragma once
// An ordered list of shared records that keeps its order when an item leaves from any place
// without moving the items after it: the item leaves a hole, which iteration passes over, and
// the holes are closed in one pass once they make up a good part of the list. A diagram's
// member and link lists are kept in it, so that deleting one of 200,000 links costs a binary
// search instead of moving every link after it.
//
// Every item takes a key on its way in; keys increase along the list. The owner remembers an
// item's key and erases it by key (a binary search); an item whose key is not known is erased
// by value (a walk over the list).
//
// Invariants: keys_ has one key per slot and increases strictly along the slots (a hole keeps
// the key of the item it held); slots before head_ are holes, the last slot is not a hole;
// live_ counts the slots that are not holes; nextKey_ is greater than every key handed out.
// A change of the list (and operator[] while it has holes) invalidates iterators and
// references, as a change of a vector does. While a walk (walk()) is on, the holes are not
// closed and what leaves the list waits in walking_.parked, alive, until the last walk ends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/runtime/Invariant.h"
#include "platform/foundation/runtime/Prefetch.h"

template <class T>
class KeptList {
public:
    using value_type = std::shared_ptr<T>;
    using Vector = std::vector<value_type>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = KeptList::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() = default;
        reference operator*() const { return *at_; }
        pointer operator->() const { return at_; }
        const_iterator& operator++() {
            ++at_;
            skip();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }

    private:
        friend class KeptList;
        const_iterator(const value_type* at, const value_type* end) : at_(at), end_(end) { skip(); }
        void skip() {
            while (at_ != end_ && !*at_) ++at_;
        }
        const value_type* at_ = nullptr;
        const value_type* end_ = nullptr;
    };
    using iterator = const_iterator;

    std::size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }
    const_iterator begin() const { return {slots_.data() + head_, slots_.data() + slots_.size()}; }
    const_iterator end() const { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }
    const value_type& front() const { return *begin(); }
    const value_type& back() const { return slots_.back(); }
    // The item at place `i`; with holes before it, they are closed first.
    const value_type& operator[](std::size_t i) const {
        if (live_ == slots_.size()) return slots_[i];
        if (walking_.walks == 0) {
            compact();
            return slots_[i];
        }
        // A walk reads the slots by place: they stay where they are until it ends.
        auto it = begin();
        std::advance(it, static_cast<std::ptrdiff_t>(i));
        return *it;
    }
    // A copy in order.
    Vector toVector() const { return Vector(begin(), end()); }
    // Explicit, so that no copy of a long list is made unseen.
    explicit operator Vector() const { return toVector(); }
    // The same items in the same order as the vector.
    friend bool operator==(const KeptList& list, const Vector& items) {
        return list.size() == items.size() && std::equal(items.begin(), items.end(), list.begin());
    }

    void reserve(std::size_t n) {
        slots_.reserve(n);
        keys_.reserve(n);
    }
    void clear() {
        if (walking_.walks != 0) park(head_, slots_.size());
        slots_.clear();
        keys_.clear();
        head_ = live_ = 0;
    }
    // Appends a record (not null); answers its key.
    uint64_t push_back(value_type item) {
        const uint64_t key = nextKey_++;
        slots_.push_back(std::move(item));
        keys_.push_back(key);
        ++live_;
        return key;
    }
    // Erases the item that took `key` when that is `item`; NO when it is not there.
    bool eraseKey(uint64_t key, const T* item) {
        auto it = std::lower_bound(keys_.begin() + static_cast<std::ptrdiff_t>(head_), keys_.end(), key);
        if (it == keys_.end() || *it != key) return false;
        const auto at = static_cast<std::size_t>(it - keys_.begin());
        if (slots_[at].get() != item) return false;
        hole(at);
        return true;
    }
    // Erases every copy of `item`, walking the list; NO when there was none.
    bool eraseValue(const T* item) {
        bool found = false;
        for (std::size_t i = head_; i < slots_.size(); ++i) {
            if (slots_[i] && slots_[i].get() == item) {
                release(i);
                --live_;
                found = true;
            }
        }
        if (found) settle();
        return found;
    }
    // Erases the items `leaving` answers YES for, in one pass; answers how many left.
    template <class Pred>
    std::size_t eraseIf(Pred leaving) {
        std::size_t gone = 0;
        for (std::size_t i = head_; i < slots_.size(); ++i) {
            if (slots_[i] && leaving(slots_[i])) {
                release(i);
                ++gone;
            }
        }
        live_ -= gone;
        if (gone != 0) settle();
        return gone;
    }
    // What breaks the invariants above, empty when none does. Tests and fuzzers call it after
    // each change; the checked build after each compaction, which walks the list anyway.
    std::string verify() const {
        if (keys_.size() != slots_.size()) return "keys and slots differ in number";
        if (head_ > slots_.size()) return "the head lies past the end";
        std::size_t live = 0;
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (i < head_ && slots_[i]) return "an item before the head";
            if (slots_[i]) ++live;
            if (i > 0 && keys_[i] <= keys_[i - 1]) return "keys do not increase along the list";
            if (keys_[i] >= nextKey_) return "a key not below the next key";
        }
        if (!slots_.empty() && !slots_.back()) return "a hole at the end";
        if (live != live_) return "the item count is not the items'";
        return {};
    }
    // Calls f(record) for every item the list holds when the walk begins, in order, as a walk
    // of a copy would, without copying the list. f may change the list: an item appended
    // meanwhile is not visited, nor is one erased before its turn, and every item erased while
    // a walk is on (the one in hand too) stays alive until the last walk ends. The records a
    // few places ahead are asked for while f works (their first lines: records keep what such
    // walks read at their front).
    template <class F>
    void walk(F&& f) const {
        walk([](const T* next) { platform::prefetch::record(next, kWalkLines); }, std::forward<F>(f));
    }
    // The same, calling ahead(record) for the record a few places ahead of f's: ahead asks for
    // what f will read (and does not read the record itself).
    template <class Ahead, class F>
    void walk(Ahead&& ahead, F&& f) const {
        const uint64_t bound = nextKey_;
        ++walking_.walks;
        struct Ended {
            const KeptList* list;
            ~Ended() { list->walkEnded(); }
        } ended{this};
        std::size_t next = head_;
        for (std::size_t i = head_; i < slots_.size() && keys_[i] < bound; ++i) {
            for (const std::size_t to = std::min(i + platform::prefetch::kAhead, slots_.size()); next < to; ++next)
                if (const T* record = slots_[next].get()) ahead(record);
            if (T* item = slots_[i].get()) f(*item);
        }
    }
    // Calls f(item, key) for every item, in order.
    template <class F>
    void forEachWithKey(F f) const {
        for (std::size_t i = head_; i < slots_.size(); ++i)
            if (slots_[i]) f(slots_[i], keys_[i]);
    }

private:
    void hole(std::size_t at) {
        release(at);
        --live_;
        settle();
    }
    // Empties a slot; while a walk is on, its item waits, parked, for the walk to end.
    void release(std::size_t at) {
        if (walking_.walks != 0)
            walking_.parked.push_back(std::move(slots_[at]));
        else
            slots_[at].reset();
    }
    void park(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            if (slots_[i]) walking_.parked.push_back(std::move(slots_[i]));
    }
    void walkEnded() const {
        if (--walking_.walks != 0) return;
        // The parked items may hold lists of their own that walk on: let them go last.
        Vector gone = std::move(walking_.parked);
        walking_.parked.clear();
        closeHolesIfMany();
    }
    // Trims the holes at both ends; closes the rest once they are a quarter of the list.
    void settle() {
        while (!slots_.empty() && !slots_.back()) {
            slots_.pop_back();
            keys_.pop_back();
        }
        while (head_ < slots_.size() && !slots_[head_]) ++head_;
        if (slots_.empty()) head_ = 0;
        if (walking_.walks == 0) closeHolesIfMany();
    }
    // Closes the holes once there are more than a few and they are a quarter of the list.
    void closeHolesIfMany() const {
        const std::size_t holes = slots_.size() - live_;
        if (holes > 64 && holes * 4 > slots_.size()) compact();
    }
    // Changes no item's place in the order, so the readers may close the holes too.
    void compact() const {
        std::size_t write = 0;
        for (std::size_t read = head_; read < slots_.size(); ++read) {
            if (!slots_[read]) continue;
            if (write != read) {
                slots_[write] = std::move(slots_[read]);
                keys_[write] = keys_[read];
            }
            ++write;
        }
        slots_.resize(write);
        keys_.resize(write);
        head_ = 0;
        PV_CHECK_INVARIANT(verify());
    }

    mutable Vector slots_;
    mutable std::vector<uint64_t> keys_;
    mutable std::size_t head_ = 0;
    std::size_t live_ = 0;
    uint64_t nextKey_ = 0;
    // Walks under way, and the items erased while they are. A copy of the list is not
    // walked; a list is replaced by clear() and push_back, never assigned, while it is.
    struct WalkState {
        int walks = 0;
        Vector parked;
        WalkState() = default;
        WalkState(const WalkState&) {}
        WalkState& operator=(const WalkState&) { return *this; }
    };
    mutable WalkState walking_;
    // The lines of each record a walk asks for ahead of it.
    static constexpr int kWalkLines = static_cast<int>(std::min<std::size_t>(sizeof(T), 320) / 64);
};
