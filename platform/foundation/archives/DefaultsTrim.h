#pragma once
// Room in a defaults file that a change would take past the reader's bounds: the file may
// have been brought to the edge of them by another program (the reader takes up to the
// bound), and then no setting could ever be written again. The entries that take the most
// room are left out, until the file holds at most half of each bound, so that the settings
// written after it fit for a long time. The key being set stays; of equal entries, those the
// program has asked for by name stay before those it never named. An entry whose key cannot
// be named (a NUL in it) is always left out: no lookup reaches it.
#include <plist/plist.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace platform::defaults_trim {

struct Trimmed {
    plist_t root = nullptr;  // a new root dictionary, the caller's to free; null: none fits
    std::size_t keysLeftOut = 0;
    std::uint64_t valuesLeftOut = 0;  // as the reader counts them, keys included
    std::string someKeys;             // the first few keys left out, for the log
};

// `root` (a libplist dictionary) without its bulk; `encoded` is its binary form, which names
// its keys exactly. `keep`: the key being set, or null.
Trimmed trim(plist_t root, const std::uint8_t* encoded, std::size_t size, const std::string* keep,
             const std::set<std::string>& asked, std::uint64_t maxValues, std::uint64_t maxBytes);

}  // namespace platform::defaults_trim
