/*
 * Pairs a hash lookup with a recency list: hits and replacements relink an existing list node to
 * the front, and eviction takes from the back.
 */
#include "platform/graphics/TextLayoutCache.h"

namespace platform::gfx {

std::shared_ptr<const LaidOutText> TextLayoutCache::find(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second.place);
    return it->second.text;
}

void TextLayoutCache::insert(std::string key, std::shared_ptr<const LaidOutText> text) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.text = std::move(text);
        order_.splice(order_.begin(), order_, it->second.place);
        return;
    }
    // Capacity is at least 1, so a full cache has a back element to evict.
    if (entries_.size() >= capacity_) {
        const std::string* oldest = order_.back();
        order_.pop_back();
        entries_.erase(*oldest);
    }
    auto [added, ok] = entries_.emplace(std::move(key), Entry{std::move(text), {}});
    // The pointer must come from the stored key, since `key` was moved from.
    order_.push_front(&added->first);
    added->second.place = order_.begin();
}

void TextLayoutCache::clear() {
    order_.clear();
    entries_.clear();
}

}  // namespace platform::gfx
