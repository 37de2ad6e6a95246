#pragma once
// Reads a binary property list ("bplist00") in place: no tree is built, an object is found by
// its index in the offset table and decoded only when it is asked for.
//
// Strict about the bytes: every offset, count, width and reference is checked before it is
// used, so damaged input gives `false` or kNone, never a read outside the bytes. An object
// must lie wholly between the header and the offset table. Containers are never followed
// here (the reader does not recurse), so bounding nesting, cycles and expansion is left to
// the caller, which knows what it follows. Sets read as arrays.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class BinaryPlistReader {
public:
    using Index = std::uint64_t;
    static constexpr Index kNone = ~Index{0};

    enum class Kind : std::uint8_t {
        Other,       // null, fill, dates and markers this reader does not know
        Boolean,
        Integer,     // 1, 2, 4 or 8 bytes (16: the low 8)
        Real,        // 4 or 8 bytes
        Data,
        Ascii,       // text, one byte a character
        Utf16,       // text, big-endian UTF-16 code units
        Uid,
        Array,       // arrays and sets
        Dictionary,
    };
    struct Object {
        Kind kind = Kind::Other;
        std::uint8_t marker = 0;
        std::uint64_t count = 0;  // bytes (data, ASCII), code units (UTF-16), items or entries; width of a number
        std::size_t at = 0;       // where the payload or the references begin
    };

    // Checks the header, trailer and offset table's frame; empty when they hold, else why not.
    // The bytes are not copied: they must outlive every use of the reader.
    std::string open(const std::uint8_t* data, std::size_t size);

    Index top() const { return top_; }
    std::uint64_t objectCount() const { return objectCount_; }

    // The object at `index`; false when the index, its offset or its extent is damaged.
    bool object(Index index, Object& out) const;

    // Values of scalars of the matching kind.
    bool boolean(const Object& o) const { return o.marker == 0x09; }
    std::uint64_t integer(const Object& o) const;
    double real(const Object& o) const;
    std::uint64_t uid(const Object& o) const { return bigEndian(o.at, static_cast<std::size_t>(o.count)); }
    // The bytes of data or of ASCII text.
    std::string_view bytes(const Object& o) const {
        return {reinterpret_cast<const char*>(data_ + o.at), static_cast<std::size_t>(o.count)};
    }
    // UTF-16 text as UTF-8, appended to `out`; a surrogate without its pair becomes U+FFFD, as
    // the writer does with ill-formed text, so no other character is lost.
    void appendUtf8(const Object& o, std::string& out) const;

    // The whole encoding of the scalar `o` read at `index` (its marker, any count, its payload)
    // as it stands in the list, for another list to take byte for byte; empty for a container.
    std::string_view scalarBytes(Index index, const Object& o) const;

    // The index that reference `i` of an array or dictionary holds (a dictionary's keys come
    // first, then its values); kNone when it names no object.
    Index item(const Object& container, std::uint64_t i) const;

    // The value of `key` in a dictionary, kNone when no key is equal. `hint` is where to start
    // looking, and is left after the key found: keys read in the order they were written are
    // each found at the first look. Any key compared that is not text is damage: `damaged` is
    // set and kNone returned. A key written twice reads as either of its values.
    Index find(const Object& dictionary, std::string_view key, std::uint64_t& hint, bool& damaged) const;

    // The bytes of a dictionary's key references: equal bytes name the same keys.
    std::string_view keyReferences(const Object& dictionary) const {
        return {reinterpret_cast<const char*>(data_ + dictionary.at), static_cast<std::size_t>(dictionary.count) * refSize_};
    }

    // Whether the text at `key` equals `text`; false with `damaged` set when it is not text.
    bool keyEquals(Index key, std::string_view text, bool& damaged) const;
    // The text at `key`: a view of the bytes (ASCII) or of `scratch` (UTF-16); false when it
    // is not text.
    bool keyText(Index key, std::string_view& out, std::string& scratch) const;

    // One dictionary's keys by their text, for a dictionary read by many look-ups out of
    // order or of keys it does not hold: built once per dictionary, in time linear in its
    // keys, then each look-up is a probe that reads only the table. Dictionaries with the same
    // key references (records of one class, written with the same keys, share them) share a
    // table: made for one, it is taken again for the next without reading a key. The table is
    // reused from dictionary to dictionary, so once grown it allocates nothing. Of keys
    // written twice, the first is found. One table serves one reader on one archive.
    class KeyTable {
    public:
        // False when a key is damaged (not text).
        bool build(const BinaryPlistReader& reader, const Object& dictionary);
        // Where `key` stands among the dictionary's entries; kNone when it is not there.
        std::uint64_t position(std::string_view key) const;
        // Whether the key at `position` (below the entry count) is `key`.
        bool keyAt(std::uint64_t position, std::string_view key) const { return text(keys_[position]) == key; }

    private:
        struct Slot {
            std::uint32_t hash = 0;
            std::uint32_t position = 0;  // 1 + the entry's place; 0: free
        };
        // A key's text: in the archive's bytes (ASCII), or in converted_ (UTF-16) when `data`
        // is null, by offset so that the table may move.
        struct Key {
            const char* data = nullptr;
            std::size_t offset = 0, size = 0;
        };
        std::string_view text(const Key& key) const {
            return key.data ? std::string_view(key.data, key.size) : std::string_view(converted_).substr(key.offset, key.size);
        }
        std::vector<Slot> slots_;  // a power of two in size, at most half full
        std::vector<Key> keys_;    // by place
        std::string converted_, scratch_;
        std::string_view references_;  // the key references the table describes
    };

private:
    static constexpr std::size_t kHeaderSize = 8, kTrailerSize = 32;
    static void appendCodePoint(std::string& out, std::uint32_t c);
    static std::uint32_t keyHash(std::string_view text);

    std::uint64_t bigEndian(std::size_t at, std::size_t width) const {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < width; ++i) v = (v << 8) | data_[at + i];
        return v;
    }
    const std::uint8_t* data_ = nullptr;
    std::size_t tableOffset_ = 0;  // objects lie in [8, tableOffset_)
    std::size_t offsetSize_ = 0, refSize_ = 0;
    std::uint64_t objectCount_ = 0;
    Index top_ = kNone;
};

}  // namespace platform
