#pragma once
// The root dictionary of a defaults file: the binary property list as last read or written,
// read in place, and the values set since, by key. A look-up is a probe of a table of the
// keys; a value is decoded from the list when it is asked for. Writing encodes the whole
// dictionary once, in time linear in it: every entry nobody changed is copied from the list
// as it stands (its scalars byte for byte, its containers of the same kind, keys another
// program wrote too), so a file of another program's hundred thousand entries costs one pass
// per write, not one per change, and gives back every entry it read.
//
// Keys are told apart by their bytes as stored: a list may hold a key twice, or two keys that
// read as one text (UTF-16 with a surrogate without its pair reads as U+FFFD). Each is an
// entry of its own, written back as it stands; a look-up finds the first, which hides the
// others.
//
// Invariant: index_ names, for each key text, its first entry in entries_, and each entry of
// that text names the next (sameKey); an entry holds the value its list holds (raw) until it
// is set or removed. Removing a key removes all of its entries. After written(), the list
// written is the one read, and every entry refers to it again.
//
// The list given to adopt() must have passed checkBinaryPlistShape: nesting, cycles and the
// values it expands to are bounded there, so the copy of a value may follow its references.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/foundation/archives/BinaryPlistReader.h"
#include "platform/foundation/archives/BinaryPlistWriter.h"
#include "platform/foundation/archives/DefaultsTrim.h"

namespace platform {

class DefaultsDictionary {
public:
    // The kinds of value the setters store.
    using Value = std::variant<bool, std::int64_t, double, std::string, std::vector<std::uint8_t>, std::vector<std::string>>;

    DefaultsDictionary();

    // Takes `list` as the contents; empty when it holds a dictionary of text keys, else why
    // not (and the contents stay as they were).
    std::string adopt(std::vector<std::uint8_t> list);

    bool contains(const std::string& key) const;
    // The value of `key` as one of the kinds above (an array only when every item is text; a
    // string as its bytes, unchecked); nothing when absent or of another kind.
    std::optional<Value> value(const std::string& key) const;
    // Whether `key` holds `value`: the same kind and the same bytes (-0.0 is not 0.0).
    bool holds(const std::string& key, const Value& value) const;

    void set(const std::string& key, Value value);
    // False when there was nothing to remove.
    bool remove(const std::string& key);

    // Entries in the order they are written: the list's, then new keys in the order set.
    std::size_t size() const { return entries_.size(); }
    const std::string& key(std::size_t entry) const { return entries_[entry].key; }
    bool isRemoved(std::size_t entry) const { return entries_[entry].removed; }
    // Set since the list was taken (read or written).
    bool isSet(std::size_t entry) const { return entries_[entry].set.has_value(); }
    // What the entry (its key and value) takes, as the reader and the trim count it.
    defaults_trim::Weight weigh(std::size_t entry) const;

    struct Encoded {
        std::vector<std::uint8_t> list;
        std::vector<BinaryPlistWriter::Ref> keys, values;  // by entry; kNoRef where left out
    };
    // The dictionary as a binary list, without the entries marked in `leaveOut` (by entry;
    // empty: none), those they hide and those removed.
    Encoded encode(const std::vector<bool>& leaveOut = {}) const;
    // `encoded` (made by encode()) is now the file: its list becomes the one read, and the
    // entries it left out are gone.
    void written(Encoded encoded);

    // The dictionary `{key: value}` alone, as a binary list: what a value takes by itself.
    static std::vector<std::uint8_t> encodeAlone(const std::string& key, const Value& value);

private:
    static constexpr BinaryPlistWriter::Ref kNoRef = ~BinaryPlistWriter::Ref{0};
    static constexpr std::size_t kNoEntry = ~std::size_t{0};
    struct Entry {
        std::string key;
        BinaryPlistReader::Index rawKey = BinaryPlistReader::kNone;    // the key as the list encodes it
        BinaryPlistReader::Index rawValue = BinaryPlistReader::kNone;  // kNone: set, or removed
        std::optional<Value> set;
        bool removed = false;
        std::size_t sameKey = kNoEntry;  // the next entry whose key reads as the same text
    };
    const Entry* find(const std::string& key) const;
    std::optional<Value> decode(BinaryPlistReader::Index index) const;
    BinaryPlistWriter::Ref copy(BinaryPlistWriter& writer, BinaryPlistReader::Index index) const;
    static BinaryPlistWriter::Ref put(BinaryPlistWriter& writer, const Value& value);
    void reindex();  // index_ and sameKey, from entries_

    std::vector<std::uint8_t> list_;  // the list entries refer to; the reader reads it in place
    BinaryPlistReader reader_;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace platform
