#pragma once
// The shaped texts of one thread, kept least-recently-used: when full, a new entry replaces
// the one used longest ago, so a frame with more labels than the cache holds re-shapes only
// the labels beyond it, not everything. Internal to platform/graphics.
//
// Invariant: order_ lists exactly the keys of entries_, most recently used first; each entry
// knows its place in order_.
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/graphics/TextLayout.h"

namespace platform::gfx {

class TextLayoutCache {
public:
    explicit TextLayoutCache(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}
    TextLayoutCache(const TextLayoutCache&) = delete;
    TextLayoutCache& operator=(const TextLayoutCache&) = delete;

    // The entry, now the most recently used; nullptr when absent.
    std::shared_ptr<const LaidOutText> find(const std::string& key);
    // Adds (or replaces) the entry as the most recently used, dropping the least recently
    // used one when the cache is full.
    void insert(std::string key, std::shared_ptr<const LaidOutText> text);
    void clear();
    std::size_t size() const { return entries_.size(); }
    std::size_t capacity() const { return capacity_; }

private:
    struct Entry {
        std::shared_ptr<const LaidOutText> text;
        std::list<const std::string*>::iterator place;
    };
    std::size_t capacity_;
    std::unordered_map<std::string, Entry> entries_;  // keys never move: order_ points at them
    std::list<const std::string*> order_;
};

}  // namespace platform::gfx
