#pragma once
// The numbered members of a diagram in list order, (number, key) ascending, kept in short
// sorted blocks: a member comes or goes by a binary search and a move within one block, and
// a row takes 32 bytes, where a tree would take a node of its own for each.
//
// Invariants: every block is sorted and not empty; the blocks follow each other in order
// (every row of a block before every row of the next); lasts_ holds each block's last
// (number, key); size_ counts the rows.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class kivObject;

struct NumberRow {
    int64_t number;
    uint64_t key;  // the member's key in the diagram's list
    kivObject* obj;
    // The grid cell of the member's centre; column kOffGrid when the centre is off the grid.
    int32_t column, row;
    static constexpr int32_t kOffGrid = INT32_MIN;
    bool onGrid() const { return column != kOffGrid; }
};

class NumberRows {
public:
    using Key = std::pair<int64_t, uint64_t>;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() {
        blocks_.clear();
        lasts_.clear();
        size_ = 0;
    }
    NumberRow* find(int64_t number, uint64_t key) {
        const Key k{number, key};
        const std::size_t b = blockFor(k);
        if (b == blocks_.size()) return nullptr;
        auto& rows = blocks_[b];
        auto it = std::lower_bound(rows.begin(), rows.end(), k, less);
        return it != rows.end() && keyOf(*it) == k ? &*it : nullptr;
    }
    // NO when a row with its (number, key) is there already.
    bool insert(const NumberRow& row) {
        const Key k = keyOf(row);
        if (blocks_.empty() || lasts_.back() < k) {
            // After every row: the last block takes it, or a new one when it is full.
            if (blocks_.empty() || blocks_.back().size() >= kBlock) {
                blocks_.emplace_back().reserve(kBlock);
                lasts_.push_back(k);
            }
            blocks_.back().push_back(row);
            lasts_.back() = k;
            ++size_;
            return true;
        }
        const std::size_t b = blockFor(k);
        auto& rows = blocks_[b];
        auto it = std::lower_bound(rows.begin(), rows.end(), k, less);
        if (it != rows.end() && keyOf(*it) == k) return false;
        rows.insert(it, row);
        ++size_;
        if (rows.size() > 2 * kBlock) split(b);
        return true;
    }
    bool erase(int64_t number, uint64_t key) {
        const Key k{number, key};
        const std::size_t b = blockFor(k);
        if (b == blocks_.size()) return false;
        auto& rows = blocks_[b];
        auto it = std::lower_bound(rows.begin(), rows.end(), k, less);
        if (it == rows.end() || keyOf(*it) != k) return false;
        rows.erase(it);
        --size_;
        if (rows.empty()) {
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
            lasts_.erase(lasts_.begin() + static_cast<std::ptrdiff_t>(b));
        } else {
            lasts_[b] = keyOf(rows.back());
        }
        return true;
    }
    // f(row) for the rows from the first whose number is at least `number`, in order, while
    // f answers true.
    template <class F>
    void forEachFrom(int64_t number, F f) const {
        const Key k{number, 0};
        for (std::size_t b = blockFor(k); b < blocks_.size(); ++b) {
            const auto& rows = blocks_[b];
            auto it = std::lower_bound(rows.begin(), rows.end(), k, less);
            for (; it != rows.end(); ++it)
                if (!f(*it)) return;
        }
    }
    template <class F>
    void forEach(F f) const {
        for (const auto& rows : blocks_)
            for (const NumberRow& r : rows) f(r);
    }

private:
    static constexpr std::size_t kBlock = 256;
    static Key keyOf(const NumberRow& r) { return {r.number, r.key}; }
    static bool less(const NumberRow& r, const Key& k) { return keyOf(r) < k; }
    // The first block whose last row is not before `k` (the end when every row is).
    std::size_t blockFor(const Key& k) const {
        return static_cast<std::size_t>(std::lower_bound(lasts_.begin(), lasts_.end(), k) - lasts_.begin());
    }
    void split(std::size_t b) {
        auto& rows = blocks_[b];
        std::vector<NumberRow> upper(rows.begin() + static_cast<std::ptrdiff_t>(kBlock), rows.end());
        rows.resize(kBlock);
        lasts_[b] = keyOf(rows.back());
        const Key upperLast = keyOf(upper.back());
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
        lasts_.insert(lasts_.begin() + static_cast<std::ptrdiff_t>(b) + 1, upperLast);
    }

    std::vector<std::vector<NumberRow>> blocks_;
    std::vector<Key> lasts_;
    std::size_t size_ = 0;
};
