#pragma once
// Writes a binary property list ("bplist00") in time linear in its size.
//
// Objects are added bottom-up: every call returns a reference to the object it added, and a
// container is made from references to objects added before it. Scalars (booleans, numbers,
// strings, bytes, UIDs) are encoded at once and shared: an equal encoding already written is
// found and its reference returned, so a key written in every record is stored once. Small
// UIDs and small non-negative integers are found by their value in a table of their own (an
// archive holds one UID per object and an identifier per record: hashing them all would fill
// the shared table past any cache); every other scalar through a hash of its encoding.
// Containers are never shared. The width of references is known only when the object count
// is, so containers are encoded in finish().
//
// What the writer holds lives in blocks that never move: growing copies nothing, and each
// byte is touched once however large the list grows. Fresh pages cost more than the work
// done in them, so blocks grow with the list, and the large ones (and a large result) are
// offered to the kernel as huge pages.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class BinaryPlistWriter {
public:
    using Ref = std::uint32_t;

    BinaryPlistWriter();
    ~BinaryPlistWriter();
    BinaryPlistWriter(const BinaryPlistWriter&) = delete;
    BinaryPlistWriter& operator=(const BinaryPlistWriter&) = delete;

    Ref boolean(bool value);
    Ref integer(std::int64_t value);
    Ref real(double value);
    // Text is cut at a NUL character and ill-formed UTF-8 becomes U+FFFD, as a property list
    // string can hold neither.
    Ref string(std::string_view value);
    Ref data(const std::uint8_t* bytes, std::size_t size);
    Ref uid(std::uint64_t value);
    // A scalar as another list encodes it (BinaryPlistReader::scalarBytes), taken byte for byte
    // and shared with an equal encoding.
    Ref encoded(std::string_view scalar);
    Ref array(std::span<const Ref> items);
    // A set: an array under a marker of its own, for another list's set copied as it stands.
    Ref set(std::span<const Ref> items);
    // keys and values of equal length; keys are string references.
    Ref dictionary(std::span<const Ref> keys, std::span<const Ref> values);

    std::size_t objectCount() const { return objectCount_; }

    // What an object will take in the list, for a caller that weighs a list before it writes
    // it: a marker with a count (a container's, its references aside; data's, before its
    // bytes), and a string's whole encoding. Ill-formed text is weighed at least as large as
    // string() writes it.
    static std::size_t markerSize(std::uint64_t count);
    static std::size_t stringSize(std::string_view value);
    // A boolean, integer or real takes at most this.
    static constexpr std::size_t kMaxNumberSize = 9;

    // The whole property list with `top` as its root object.
    std::vector<std::uint8_t> finish(Ref top) const;

private:
    struct Object {
        const std::uint8_t* bytes;  // scalars: the encoding; containers: their references (Refs)
        std::uint32_t length;       // scalars: encoded bytes; containers: items or entries
        std::uint8_t marker;        // 0 for a scalar (its marker is in its bytes), else 0xA0, 0xC0 or 0xD0
    };
    struct FreeBlock {
        void operator()(std::uint8_t* block) const;
    };
    using Block = std::unique_ptr<std::uint8_t[], FreeBlock>;
    // A slot of the scalar table: open addressing with linear probing, no allocation per
    // entry; 32 bits of the hash are kept so that probing and growing compare and move slots
    // without reading the encodings.
    static constexpr Ref kNoRef = ~Ref{0};
    struct Slot {
        std::uint32_t hash = 0;
        Ref ref = kNoRef;
    };
    // Values below these are found through a table by value. UIDs name entries of one list,
    // so they come dense; integers only where such a table stays small.
    static constexpr std::uint64_t kDirectUidLimit = std::uint64_t{1} << 24;
    static constexpr std::uint64_t kDirectIntegerLimit = std::uint64_t{1} << 16;
    static constexpr std::size_t kObjectsPerPage = std::size_t{1} << 12;

    const Object& objectAt(Ref ref) const { return pages_[ref / kObjectsPerPage][ref % kObjectsPerPage]; }
    static Block newBlock(std::size_t size);
    Ref addObject(const Object& object);
    // An array or a set (`marker`) of `items`.
    Ref items(std::span<const Ref> items, std::uint8_t marker);
    // Room for `size` bytes aligned to `align`, that stays where it is.
    std::uint8_t* take(std::size_t size, std::size_t align);
    // The encoding in scratch_ as a new scalar.
    Ref storeScratch();
    // Shares the scalar whose encoding is in scratch_ through the hash of its bytes.
    Ref internScratch();
    // Shares the scalar whose encoding is in scratch_ through `table`, by `value`.
    Ref internDirect(std::vector<Ref>& table, std::uint64_t value, std::uint64_t limit);
    void growScalarTable();

    std::string scratch_;  // the encoding of the scalar being added
    std::vector<Object*> pages_;  // in blocks
    std::size_t objectCount_ = 0;
    std::vector<Block> blocks_;
    std::uint8_t* free_ = nullptr;  // the rest of the last block
    std::size_t room_ = 0;
    std::size_t blockSize_;  // of the next block
    std::vector<Slot> scalarTable_;  // a power of two in size, at most half full
    std::size_t scalarCount_ = 0;
    std::vector<Ref> uidRefs_, integerRefs_;  // by value; kNoRef: not written yet
};

}  // namespace platform
