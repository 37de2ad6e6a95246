#pragma once
// Per-thread caches of ICU objects (calendars, formatters, zones), which ICU does not let
// threads share. Invariant: a cache only hands out objects built under the current
// localeGeneration(); when the locale or zone changes (or the process is reset) each
// thread drops its objects on its next use. Entries are keyed by the whole configuration
// of the description object (kind, styles, pattern, locale, zone, ...), so equal
// descriptions share an object and a changed one never finds a stale object; the cache
// is emptied when it grows past a bound, so unused configurations cannot pile up.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <unicode/unistr.h>

#include "platform/foundation/time/Locale.h"

namespace platform::icu_support {

template <class T, class Key = std::string>
class PerThreadCache {
public:
    // The object for `key`, made by `make()` (a std::unique_ptr<T>) when absent;
    // nullptr when making it failed.
    template <class Make>
    T* get(const Key& key, Make&& make) {
        const std::uint64_t generation = localeGeneration();
        if (generation != generation_) {
            entries_.clear();
            generation_ = generation;
        }
        auto it = entries_.find(key);
        if (it != entries_.end()) return it->second.get();
        std::unique_ptr<T> made = make();
        if (!made) return nullptr;
        if (entries_.size() >= kMaxEntries) entries_.clear();
        T* raw = made.get();
        entries_.emplace(key, std::move(made));
        return raw;
    }

private:
    static constexpr std::size_t kMaxEntries = 64;
    std::uint64_t generation_ = 0;
    std::unordered_map<Key, std::unique_ptr<T>> entries_;
};

inline icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

inline std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace platform::icu_support
