/*
 * Collects the objects of a binary property list and lays them out as bytes in one final step. A
 * scalar call builds its encoding in the shared scratch_ buffer, then looks it up by value or by
 * hash and stores it if it is new. A container call stores the references it is given. Both end in
 * addObject(), where the object's position becomes its reference. finish() walks the objects twice
 * in that order, first to place them and then to write them. Because scratch_ is reused, calls
 * that add scalars must not overlap.
 */
#include "platform/foundation/archives/BinaryPlistWriter.h"

#include <sys/mman.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <new>

#include "platform/foundation/text/Strings.h"

namespace platform {

namespace {

// Except for the two booleans, which are whole markers, these fill the high nibble and leave the
// low one for a count or a size.
constexpr std::uint8_t kFalse = 0x08, kTrue = 0x09, kInt = 0x10, kReal = 0x20, kData = 0x40, kAscii = 0x50,
                       kUtf16 = 0x60, kUid = 0x80, kArray = 0xA0, kSet = 0xC0, kDict = 0xD0;
// Six bytes left zero, two width bytes and three 8-byte numbers: 6 + 2 + 24.
constexpr std::size_t kWriterTrailerSize = 32;
// Blocks double from the first size to the last; a piece past a quarter of the next block
// gets one of its own.
constexpr std::size_t kFirstBlockSize = std::size_t{1} << 16, kLastBlockSize = std::size_t{1} << 23;
// 2 MiB. It must stay a power of two, since the rounding below masks with kHugePage - 1.
constexpr std::size_t kHugePage = std::size_t{1} << 21;

// Asks for huge pages on the whole huge pages inside [at, at + size), which must not be
// touched yet: a list of tens of megabytes then faults in tens of pages, not thousands.
void adviseHugePages(void* at, std::size_t size) {
    // The start is rounded up and the end down. For 4 MiB starting at 3 MiB the advice covers 4 to
    // 6 MiB; a range holding no whole huge page ends with end <= begin and is skipped.
    const auto begin = (reinterpret_cast<std::uintptr_t>(at) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(at) + size) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // advice only
}

// Bytes needed for an unsigned value: 1, 2, 4 or 8.
unsigned widthFor(std::uint64_t v) {
    if (v <= 0xFF) return 1;
    if (v <= 0xFFFF) return 2;
    if (v <= 0xFFFFFFFFull) return 4;
    return 8;
}

// Most significant byte first. Bits above `width` bytes are dropped, so the caller must pick a
// width that holds the value.
void appendBigEndian(std::string& out, std::uint64_t v, unsigned width) {
    for (unsigned i = width; i > 0; --i) out.push_back(static_cast<char>((v >> (8 * (i - 1))) & 0xFF));
}

// The same into memory the caller has already sized; returns the position after the last byte.
std::uint8_t* putBigEndian(std::uint8_t* out, std::uint64_t v, unsigned width) {
    for (unsigned i = width; i > 0; --i) *out++ = static_cast<std::uint8_t>((v >> (8 * (i - 1))) & 0xFF);
    return out;
}

// An integer object: non-negative values in the fewest of 1, 2, 4 or 8 bytes (read as
// unsigned), negative ones in 8 bytes (read as signed).
void appendInteger(std::string& out, std::int64_t value) {
    unsigned width = value < 0 ? 8 : widthFor(static_cast<std::uint64_t>(value));
    // The low nibble is the power of two of the width. 300 needs 2 bytes, so it becomes 0x11 0x01
    // 0x2C.
    out.push_back(static_cast<char>(kInt | std::countr_zero(width)));
    appendBigEndian(out, static_cast<std::uint64_t>(value), width);
}

// A marker with its count: in the low nibble below 15, else as an integer object after it.
void appendMarker(std::string& out, std::uint8_t kind, std::uint64_t count) {
    // A low nibble of 15 means that the count follows, so 15 itself needs the long form. Twenty
    // ASCII characters start with 0x5F 0x10 0x14.
    if (count < 15) {
        out.push_back(static_cast<char>(kind | count));
        return;
    }
    out.push_back(static_cast<char>(kind | 0x0F));
    appendInteger(out, static_cast<std::int64_t>(count));
}

// Must write what appendMarker() would, and exactly markerSize(count) bytes, because finish()
// places objects by that size.
std::uint8_t* putMarker(std::uint8_t* out, std::uint8_t kind, std::uint64_t count) {
    if (count < 15) {
        *out++ = static_cast<std::uint8_t>(kind | count);
        return out;
    }
    const unsigned width = widthFor(count);
    *out++ = static_cast<std::uint8_t>(kind | 0x0F);
    *out++ = static_cast<std::uint8_t>(kInt | std::countr_zero(width));
    return putBigEndian(out, count, width);
}

}  // namespace

// The long form is the marker, the integer's own marker and the count: 2 + 2 = 4 bytes for a count
// of 300.
std::size_t BinaryPlistWriter::markerSize(std::uint64_t count) { return count < 15 ? 1 : 2 + widthFor(count); }

std::size_t BinaryPlistWriter::stringSize(std::string_view value) {
    // The same cut as in string(), so that both measure the same text. With no NUL, find() gives
    // npos and the whole view stays.
    value = value.substr(0, value.find('\0'));
    if (std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return markerSize(value.size()) + value.size();
    // Each ill-formed byte counted as a unit: at least the one U+FFFD string() makes of a run.
    const std::size_t units = utf16Length(value);
    // The count is in 16-bit units and each takes two bytes, so one accented Latin letter weighs 1
    // + 2 = 3.
    return markerSize(units) + 2 * units;
}

// The table size must be a power of two, as probing wraps with size - 1.
BinaryPlistWriter::BinaryPlistWriter() : blockSize_(kFirstBlockSize), scalarTable_(1024) {}
// Releasing blocks_ frees the encodings and the object pages alike; pages_ merely points into
// them.
BinaryPlistWriter::~BinaryPlistWriter() = default;

// Matches both malloc and aligned_alloc in newBlock().
void BinaryPlistWriter::FreeBlock::operator()(std::uint8_t* block) const { std::free(block); }

BinaryPlistWriter::Block BinaryPlistWriter::newBlock(std::size_t size) {
    const bool huge = size >= kHugePage;
    // aligned_alloc is given a multiple of its alignment, so 3 MiB is rounded up to 4 MiB.
    void* block = huge ? std::aligned_alloc(kHugePage, (size + kHugePage - 1) & ~(kHugePage - 1)) : std::malloc(size);
    if (!block) throw std::bad_alloc();
    if (huge) adviseHugePages(block, size);
    return Block(static_cast<std::uint8_t*>(block));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addObject(const Object& object) {
    // Object 5000 is entry 904 of page 1. A page is added when the count reaches a multiple of
    // 4096, and earlier objects stay where they are.
    const std::size_t page = objectCount_ / kObjectsPerPage;
    if (page == pages_.size())
        pages_.push_back(reinterpret_cast<Object*>(take(kObjectsPerPage * sizeof(Object), alignof(Object))));
    pages_[page][objectCount_ % kObjectsPerPage] = object;
    return static_cast<Ref>(objectCount_++);
}

std::uint8_t* BinaryPlistWriter::take(std::size_t size, std::size_t align) {
    // Bytes to skip to reach the alignment: with align 4, an address ending in 3 needs 1 and an
    // aligned one needs 0.
    const std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(free_) % align) % align;
    if (free_ == nullptr || pad + size > room_) {
        // free_ and room_ are left alone here, so later small pieces go on filling the current
        // block.
        if (size > blockSize_ / 4) {  // its own block, leaving the current one to fill
            blocks_.push_back(newBlock(std::max<std::size_t>(size, 1)));
            return blocks_.back().get();
        }
        // The tail of the old block is given up. It is smaller than the padded piece that did not
        // fit, and that piece is at most a quarter of the new block.
        blocks_.push_back(newBlock(blockSize_));
        free_ = blocks_.back().get();
        room_ = blockSize_;
        blockSize_ = std::min(2 * blockSize_, kLastBlockSize);
        // Recurses once at most: the new block has at least four times the room needed.
        return take(size, align);
    }
    std::uint8_t* at = free_ + pad;
    free_ = at + size;
    room_ -= pad + size;
    return at;
}

BinaryPlistWriter::Ref BinaryPlistWriter::storeScratch() {
    // Encodings need no alignment and are packed. Marker 0 makes finish() copy them unchanged.
    std::uint8_t* bytes = take(scratch_.size(), 1);
    std::memcpy(bytes, scratch_.data(), scratch_.size());
    return addObject(Object{bytes, static_cast<std::uint32_t>(scratch_.size()), 0});
}

BinaryPlistWriter::Ref BinaryPlistWriter::internScratch() {
    const std::string_view encoding = scratch_;
    const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>()(encoding));
    const std::size_t mask = scalarTable_.size() - 1;
    std::size_t i = hash & mask;
    // Ends because at least half the slots are free. Nothing is ever deleted from the table, so
    // reaching a free slot proves that the encoding is not in it.
    for (;; i = (i + 1) & mask) {
        Slot& slot = scalarTable_[i];
        if (slot.ref == kNoRef) break;
        // Different hashes rule a slot out cheaply; equal ones still need the byte comparison
        // below.
        if (slot.hash != hash) continue;
        const Object& o = objectAt(slot.ref);
        if (o.length == encoding.size() && std::memcmp(o.bytes, encoding.data(), encoding.size()) == 0) return slot.ref;
    }
    const Ref ref = storeScratch();
    // `i` still names the free slot found above, since storing the bytes does not touch the table.
    // Growth must come after this line, as it changes every position.
    scalarTable_[i] = Slot{hash, ref};
    // With 1024 slots, the 513th scalar triggers growth (1026 > 1024).
    if (++scalarCount_ * 2 > scalarTable_.size()) growScalarTable();
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::internDirect(std::vector<Ref>& table, std::uint64_t value, std::uint64_t limit) {
    // Grows at least twofold, up to `limit`: value 5 in an empty table makes 6 entries, then value
    // 6 makes 12. The caller must ensure value < limit, or the access below would fall outside the
    // table.
    if (value >= table.size()) table.resize(std::min<std::size_t>(std::max<std::size_t>(2 * table.size(), value + 1), limit), kNoRef);
    Ref& ref = table[value];
    if (ref == kNoRef) ref = storeScratch();
    return ref;
}

void BinaryPlistWriter::growScalarTable() {
    std::vector<Slot> table(scalarTable_.size() * 2);
    const std::size_t mask = table.size() - 1;
    for (const Slot& slot : scalarTable_) {
        if (slot.ref == kNoRef) continue;
        // The entries are known to differ, so the first free slot will do and no encoding is
        // compared.
        std::size_t i = slot.hash & mask;
        while (table[i].ref != kNoRef) i = (i + 1) & mask;
        table[i] = slot;
    }
    scalarTable_.swap(table);
}

BinaryPlistWriter::Ref BinaryPlistWriter::boolean(bool value) {
    scratch_.assign(1, static_cast<char>(value ? kTrue : kFalse));
    return internScratch();
}

BinaryPlistWriter::Ref BinaryPlistWriter::integer(std::int64_t value) {
    scratch_.clear();
    // Encoded before the lookup, because internDirect() stores scratch_ when the value is new.
    appendInteger(scratch_, value);
    if (value >= 0 && static_cast<std::uint64_t>(value) < kDirectIntegerLimit)
        return internDirect(integerRefs_, static_cast<std::uint64_t>(value), kDirectIntegerLimit);
    return internScratch();
}

BinaryPlistWriter::Ref BinaryPlistWriter::real(double value) {
    scratch_.clear();
    float narrow = static_cast<float>(value);
    // 0.5 survives the round trip and takes 5 bytes with its marker; 0.1 does not and takes 9. A
    // NaN compares unequal to itself and so goes to the wide form.
    if (static_cast<double>(narrow) == value) {  // exact in 4 bytes (never NaN)
        scratch_.push_back(static_cast<char>(kReal | 2));
        appendBigEndian(scratch_, std::bit_cast<std::uint32_t>(narrow), 4);
    } else {
        scratch_.push_back(static_cast<char>(kReal | 3));
        appendBigEndian(scratch_, std::bit_cast<std::uint64_t>(value), 8);
    }
    return internScratch();
}

BinaryPlistWriter::Ref BinaryPlistWriter::string(std::string_view value) {
    value = value.substr(0, value.find('\0'));
    scratch_.clear();
    bool ascii = true;
    // One byte outside ASCII switches the whole string to UTF-16.
    for (char c : value)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        appendMarker(scratch_, kAscii, value.size());
        scratch_.append(value);
        return internScratch();
    }
    std::u16string units;
    // UTF-8 never needs fewer bytes than UTF-16 needs units, so this is enough room.
    units.reserve(value.size());
    const char* s = value.data();
    std::int32_t length = static_cast<std::int32_t>(value.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // U8_NEXT reports an ill-formed sequence as a negative value.
        if (c < 0) c = 0xFFFD;
        if (U_IS_BMP(c)) {
            units.push_back(static_cast<char16_t>(c));
        } else {
            // A character above U+FFFF takes two units and counts twice: U+1F600 becomes D83D
            // DE00.
            units.push_back(static_cast<char16_t>(U16_LEAD(c)));
            units.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        }
    }
    appendMarker(scratch_, kUtf16, units.size());
    for (char16_t u : units) appendBigEndian(scratch_, u, 2);
    return internScratch();
}

BinaryPlistWriter::Ref BinaryPlistWriter::data(const std::uint8_t* bytes, std::size_t size) {
    scratch_.clear();
    appendMarker(scratch_, kData, size);
    scratch_.append(reinterpret_cast<const char*>(bytes), size);
    return internScratch();
}

BinaryPlistWriter::Ref BinaryPlistWriter::uid(std::uint64_t value) {
    scratch_.clear();
    unsigned width = widthFor(value);
    // The low nibble is the width less one, not a power of two as in integers: 300 becomes 0x81
    // 0x01 0x2C.
    scratch_.push_back(static_cast<char>(kUid | (width - 1)));
    appendBigEndian(scratch_, value, width);
    if (value < kDirectUidLimit) return internDirect(uidRefs_, value, kDirectUidLimit);
    return internScratch();
}

BinaryPlistWriter::Ref BinaryPlistWriter::encoded(std::string_view scalar) {
    // The bytes are not examined, so they must be one whole scalar with its marker; finish()
    // copies them as an object.
    scratch_.assign(scalar);
    return internScratch();
}

BinaryPlistWriter::Ref BinaryPlistWriter::items(std::span<const Ref> items, std::uint8_t marker) {
    // The references are copied, so the caller may reuse its span. They stay 4 bytes wide in host
    // order until finish().
    auto* refs = take(items.size_bytes(), alignof(Ref));
    if (!items.empty()) std::memcpy(refs, items.data(), items.size_bytes());
    return addObject(Object{refs, static_cast<std::uint32_t>(items.size()), marker});
}

BinaryPlistWriter::Ref BinaryPlistWriter::array(std::span<const Ref> items) { return this->items(items, kArray); }

BinaryPlistWriter::Ref BinaryPlistWriter::set(std::span<const Ref> items) { return this->items(items, kSet); }

BinaryPlistWriter::Ref BinaryPlistWriter::dictionary(std::span<const Ref> keys, std::span<const Ref> values) {
    // If the lengths differ, the surplus of the longer span is dropped.
    const std::size_t count = std::min(keys.size(), values.size());
    auto* refs = take(2 * count * sizeof(Ref), alignof(Ref));
    if (count != 0) {
        // All the keys, then all the values: two entries are laid out k0 k1 v0 v1, and finish()
        // writes them in that order.
        std::memcpy(refs, keys.data(), count * sizeof(Ref));
        std::memcpy(refs + count * sizeof(Ref), values.data(), count * sizeof(Ref));
    }
    return addObject(Object{refs, static_cast<std::uint32_t>(count), kDict});
}

std::vector<std::uint8_t> BinaryPlistWriter::finish(Ref top) const {
    // The highest reference decides the width: 256 objects end at 255 and need 1 byte, 257 need 2.
    // `top` must come from this writer; it is not checked.
    const unsigned refSize = widthFor(objectCount_ == 0 ? 0 : objectCount_ - 1);
    auto refCount = [](const Object& o) { return o.marker == kDict ? 2 * std::size_t{o.length} : o.length; };
    // Must agree exactly with what the second loop writes, or the offsets and the table position
    // would be wrong.
    auto sizeOf = [&](const Object& o) {
        return o.marker == 0 ? o.length : markerSize(o.length) + refCount(o) * refSize;
    };
    // Where each object goes is known before a byte is written, so the list is written once
    // into a buffer of its final size.
    std::size_t tableOffset = 8, lastOffset = 0;
    // For {"a": true} the string takes 2 bytes, the boolean 1 and the dictionary 3. The objects
    // start at 8, 10 and 11, the table at 14, and the list is 14 + 3 + 32 = 49 bytes.
    for (std::size_t i = 0; i < objectCount_; ++i) {
        lastOffset = tableOffset;
        tableOffset += sizeOf(objectAt(static_cast<Ref>(i)));
    }
    // Offsets rise with the index, so the last object's is the largest in the table.
    const unsigned offsetSize = widthFor(lastOffset);
    const std::size_t size = tableOffset + objectCount_ * offsetSize + kWriterTrailerSize;
    std::vector<std::uint8_t> out;
    // Reserve, advise, then resize: resize() zeroes the bytes and so touches the pages, after
    // which the advice would come too late.
    out.reserve(size);
    // Any range of two huge pages' length contains at least one whole huge page, whatever its
    // alignment.
    if (size >= 2 * kHugePage) adviseHugePages(out.data(), size);
    out.resize(size);
    std::memcpy(out.data(), "bplist00", 8);
    std::uint8_t* at = out.data() + 8;
    std::uint8_t* offsets = out.data() + tableOffset;
    for (std::size_t i = 0; i < objectCount_; ++i) {
        const Object& o = objectAt(static_cast<Ref>(i));
        offsets = putBigEndian(offsets, static_cast<std::uint64_t>(at - out.data()), offsetSize);
        if (o.marker == 0) {
            std::memcpy(at, o.bytes, o.length);
            at += o.length;
            continue;
        }
        at = putMarker(at, o.marker, o.length);
        const std::size_t n = refCount(o);
        for (std::size_t k = 0; k < n; ++k) {
            Ref ref;
            // Copied out because the references are kept as plain bytes.
            std::memcpy(&ref, o.bytes + k * sizeof(Ref), sizeof(Ref));
            at = putBigEndian(at, ref, refSize);
        }
    }
    // Six unused bytes and the sort version (left zero), then the sizes, count, top and table.
    std::uint8_t* trailer = offsets + 6;
    *trailer++ = static_cast<std::uint8_t>(offsetSize);
    *trailer++ = static_cast<std::uint8_t>(refSize);
    trailer = putBigEndian(trailer, objectCount_, 8);
    trailer = putBigEndian(trailer, top, 8);
    putBigEndian(trailer, tableOffset, 8);
    return out;
}

}  // namespace platform
