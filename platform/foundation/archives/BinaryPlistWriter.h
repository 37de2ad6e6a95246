#pragma once
// Writes a binary property list ("bplist00") in time linear in its size.
//
// Objects are added bottom-up: every call returns a reference to the object it added, and a
// container is made from references to objects added before it. Scalars (booleans, numbers,
// strings, bytes, UIDs) are encoded at once and shared: an equal encoding already in the
// table is found through a hash and its reference returned, so a key written in every record
// is stored once. Containers are never shared. The width of references is known only when
// the object count is, so containers are encoded in finish().
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class BinaryPlistWriter {
public:
    using Ref = std::uint32_t;

    BinaryPlistWriter();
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
    Ref array(std::span<const Ref> items);
    // keys and values of equal length; keys are string references.
    Ref dictionary(std::span<const Ref> keys, std::span<const Ref> values);

    std::size_t objectCount() const { return objects_.size(); }

    // The whole property list with `top` as its root object.
    std::vector<std::uint8_t> finish(Ref top) const;

private:
    struct Object {
        std::uint64_t start;  // scalars: into scalarBytes_; containers: into refs_
        std::uint32_t length; // scalars: encoded bytes; containers: references held
        std::uint8_t marker;  // 0 for a scalar (its marker is in its bytes), else 0xA0 or 0xD0
    };
    // A slot of the scalar table: open addressing with linear probing, no allocation per
    // entry (an archive holds millions of scalars); 32 bits of the hash are kept so that
    // probing and growing compare and move slots without reading the encodings.
    static constexpr Ref kNoRef = ~Ref{0};
    struct Slot {
        std::uint32_t hash = 0;
        Ref ref = kNoRef;
    };

    std::string_view scalarView(Ref ref) const;
    // Shares the scalar whose encoding was just appended to scalarBytes_ from `start` on.
    Ref internScalar(std::size_t start);
    void growScalarTable();

    std::string scalarBytes_;
    std::vector<Ref> refs_;
    std::vector<Object> objects_;
    std::vector<Slot> scalarTable_;  // a power of two in size, at most half full
    std::size_t scalarCount_ = 0;
};

}  // namespace platform
