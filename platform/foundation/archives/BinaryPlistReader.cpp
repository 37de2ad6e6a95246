/*
 * Turns the bytes of a binary property list into objects, numbers and text on request. open() must
 * succeed first: it fixes the table position and field widths that the other reads rely on.
 * object() then checks one object's extent and fills an Object, which the value readers, item()
 * and the key look-ups take without checking it again. Keys are found either by find(), which
 * scans from a hint, or through a KeyTable, which hashes a dictionary's keys once.
 */
#include "platform/foundation/archives/BinaryPlistReader.h"

#include <bit>
#include <cstring>
#include <functional>

namespace platform {

// Encodes one code point in one to four bytes: U+20AC takes the three-byte branch and gives E2 82
// AC. Surrogates are not caught here; appendUtf8 replaces them beforehand.
void BinaryPlistReader::appendCodePoint(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string BinaryPlistReader::open(const std::uint8_t* data, std::size_t size) {
    data_ = data;
    // Cleared before any check, so that after a failed open() object() refuses every index.
    objectCount_ = 0;
    top_ = kNone;
    if (size < kHeaderSize + kTrailerSize || std::memcmp(data, "bplist00", kHeaderSize) != 0)
        return "not a binary property list";
    const std::size_t trailer = size - kTrailerSize;
    const std::size_t offsetSize = data[trailer + 6];
    const std::size_t refSize = data[trailer + 7];
    const std::uint64_t objectCount = bigEndian(trailer + 8, 8);
    const std::uint64_t top = bigEndian(trailer + 16, 8);
    const std::uint64_t tableOffset = bigEndian(trailer + 24, 8);
    // The order matters: the width is known to be nonzero before the division, and the table to
    // start no later than the trailer before the subtraction. Dividing avoids an overflowing
    // product: 8 bytes of table with 2-byte offsets allow at most 4 objects.
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objectCount == 0 || top >= objectCount ||
        tableOffset < kHeaderSize || tableOffset > trailer ||
        objectCount > (trailer - tableOffset) / offsetSize)
        return "damaged property list trailer";
    offsetSize_ = offsetSize;
    refSize_ = refSize;
    objectCount_ = objectCount;
    top_ = top;
    tableOffset_ = static_cast<std::size_t>(tableOffset);
    return {};
}

bool BinaryPlistReader::object(Index index, Object& out) const {
    if (index >= objectCount_) return false;
    const std::uint64_t offset = bigEndian(tableOffset_ + static_cast<std::size_t>(index) * offsetSize_, offsetSize_);
    // Below the table there is at least one byte, so the marker can be read.
    if (offset < kHeaderSize || offset >= tableOffset_) return false;
    std::size_t at = static_cast<std::size_t>(offset);
    const std::uint8_t marker = data_[at++];
    const std::uint8_t low = marker & 0x0F;
    std::uint64_t count = low, size = 0;
    out.marker = marker;
    switch (marker >> 4) {
    case 0x0:
        out.kind = marker == 0x08 || marker == 0x09 ? Kind::Boolean : Kind::Other;
        count = 0;
        break;
    case 0x1:
        if (low > 4) return false;
        out.kind = Kind::Integer;
        count = size = std::uint64_t{1} << low;
        break;
    case 0x2:
        if (low != 2 && low != 3) return false;
        out.kind = Kind::Real;
        count = size = std::uint64_t{1} << low;
        break;
    case 0x3:
        if (marker != 0x33) return false;
        out.kind = Kind::Other;  // a date
        count = 0;
        size = 8;
        break;
    case 0x8:
        out.kind = Kind::Uid;
        count = size = std::uint64_t{low} + 1;
        // Wider values would not fit the 64 bits that uid() returns.
        if (size > 8) return false;
        break;
    case 0x4:
    case 0x5:
    case 0x6:
    case 0xA:
    case 0xC:
    case 0xD: {
        if (low == 0x0F) {  // the count follows as an integer object of 1, 2, 4 or 8 bytes
            // The marker may be the last byte before the table, so the position is tested before
            // the width byte is read. The bytes 5F 10 20 mean ASCII text with a one-byte count of
            // 32.
            if (at >= tableOffset_ || (data_[at] >> 4) != 0x1 || (data_[at] & 0x0F) > 3) return false;
            const std::size_t width = std::size_t{1} << (data_[at] & 0x0F);
            ++at;
            if (width > tableOffset_ - at) return false;
            count = bigEndian(at, width);
            at += width;
        }
        const std::uint64_t room = tableOffset_ - at;
        std::uint64_t unit = 1;
        switch (marker >> 4) {
        case 0x4: out.kind = Kind::Data; break;
        case 0x5: out.kind = Kind::Ascii; break;
        case 0x6: out.kind = Kind::Utf16; unit = 2; break;
        case 0xD: out.kind = Kind::Dictionary; unit = 2 * refSize_; break;
        default: out.kind = Kind::Array; unit = refSize_; break;
        }
        // Compared by division, so that count * unit below cannot overflow. With 2-byte references
        // a dictionary entry takes 4 bytes, and 10 bytes of room hold at most 2 entries.
        if (count > room / unit) return false;
        size = count * unit;
        break;
    }
    default:
        return false;
    }
    // The extent check for numbers, dates and UIDs, whose size comes from the marker alone.
    if (size > tableOffset_ - at) return false;
    out.count = count;
    out.at = at;
    return true;
}

// `o` must come from object(index): the start is read again from the offset table, the end is
// worked out from `o`. A date gives 9 bytes, its marker and 8 of payload.
std::string_view BinaryPlistReader::scalarBytes(Index index, const Object& o) const {
    std::size_t payload = 0;
    switch (o.kind) {
    case Kind::Array:
    case Kind::Dictionary: return {};
    case Kind::Utf16: payload = static_cast<std::size_t>(2 * o.count); break;
    case Kind::Other: payload = o.marker == 0x33 ? 8 : 0; break;  // a date, or a marker alone
    case Kind::Boolean: break;
    default: payload = static_cast<std::size_t>(o.count); break;
    }
    // object() found the offset and the extent sound.
    const auto offset = static_cast<std::size_t>(bigEndian(tableOffset_ + static_cast<std::size_t>(index) * offsetSize_, offsetSize_));
    return {reinterpret_cast<const char*>(data_ + offset), o.at + payload - offset};
}

// Returns the stored bits without extending a sign: one byte FF reads as 255, eight bytes FF as
// UINT64_MAX, which is -1 once cast to a signed type.
std::uint64_t BinaryPlistReader::integer(const Object& o) const {
    // A 16-byte integer is read as its low 8 bytes.
    if (o.count == 16) return bigEndian(o.at + 8, 8);
    return bigEndian(o.at, static_cast<std::size_t>(o.count));
}

double BinaryPlistReader::real(const Object& o) const {
    if (o.count == 4) return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bigEndian(o.at, 4))));
    return std::bit_cast<double>(bigEndian(o.at, 8));
}

void BinaryPlistReader::appendUtf8(const Object& o, std::string& out) const {
    out.reserve(out.size() + o.count);
    for (std::uint64_t i = 0; i < o.count; ++i) {
        std::uint32_t unit = static_cast<std::uint32_t>(bigEndian(o.at + 2 * i, 2));
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Zero, which is no trail surrogate, stands for a unit that cannot start a pair or has
            // nothing after it.
            const std::uint32_t trail =
                unit < 0xDC00 && i + 1 < o.count ? static_cast<std::uint32_t>(bigEndian(o.at + 2 * (i + 1), 2)) : 0;
            if (trail >= 0xDC00 && trail <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00);
                ++i;
            } else {
                unit = 0xFFFD;  // a surrogate without its pair
            }
        }
        appendCodePoint(out, unit);
    }
}

// `i` is not checked here: it must be below the count, or below twice the count for a dictionary.
BinaryPlistReader::Index BinaryPlistReader::item(const Object& container, std::uint64_t i) const {
    const Index ref = bigEndian(container.at + static_cast<std::size_t>(i) * refSize_, refSize_);
    return ref < objectCount_ ? ref : kNone;
}

bool BinaryPlistReader::keyText(Index key, std::string_view& out, std::string& scratch) const {
    Object o;
    if (!object(key, o)) return false;
    if (o.kind == Kind::Ascii) {
        out = bytes(o);
        return true;
    }
    if (o.kind != Kind::Utf16) return false;
    scratch.clear();
    appendUtf8(o, scratch);
    out = scratch;
    return true;
}

// Sets `damaged` but does not clear it, so the caller must start it at false.
bool BinaryPlistReader::keyEquals(Index key, std::string_view text, bool& damaged) const {
    Object o;
    if (object(key, o) && o.kind == Kind::Ascii)  // the common case, compared in place
        return o.count == text.size() && std::memcmp(data_ + o.at, text.data(), text.size()) == 0;
    std::string scratch;
    std::string_view view;
    if (!keyText(key, view, scratch)) {
        damaged = true;
        return false;
    }
    return view == text;
}

// Looks at each key at most once, going round from `hint` to the end and on from 0. After the last
// key is found the hint equals the count, which the next call takes as 0; a miss leaves the hint
// alone and costs a look at every key.
BinaryPlistReader::Index BinaryPlistReader::find(const Object& dictionary, std::string_view key, std::uint64_t& hint,
                                                 bool& damaged) const {
    const std::uint64_t n = dictionary.count;
    std::uint64_t i = hint < n ? hint : 0;
    for (std::uint64_t looked = 0; looked < n; ++looked, i = i + 1 == n ? 0 : i + 1) {
        const Index k = item(dictionary, i);
        if (k == kNone) {
            damaged = true;
            return kNone;
        }
        if (keyEquals(k, key, damaged)) {
            const Index value = item(dictionary, n + i);
            if (value == kNone) damaged = true;
            hint = i + 1;
            return value;
        }
        if (damaged) return kNone;
    }
    return kNone;
}

// Cut to 32 bits to fit a Slot. Different texts may share a hash, so users of the table compare
// the text as well.
std::uint32_t BinaryPlistReader::keyHash(std::string_view text) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>()(text));
}

bool BinaryPlistReader::KeyTable::build(const BinaryPlistReader& reader, const Object& dictionary) {
    const std::string_view references = reader.keyReferences(dictionary);
    if (!references_.empty() && references == references_) return true;
    // Forgotten until the new table is complete, so a build that fails is not later taken for a
    // finished one.
    references_ = {};
    std::size_t size = 16;
    while (size < 2 * dictionary.count) size *= 2;
    // At least twice the entries, so a free slot always remains to end a probe: 9 keys get 32
    // slots.
    slots_.assign(size, Slot{});
    keys_.resize(dictionary.count);
    converted_.clear();
    for (std::uint64_t p = 0; p < dictionary.count; ++p) {
        std::string_view text;
        const Index key = reader.item(dictionary, p);
        if (key == kNone || !reader.keyText(key, text, scratch_)) return false;
        // Only converted UTF-16 text points into scratch_. The next conversion overwrites it, so
        // it is copied to converted_ and kept by offset, since appending may move that string.
        if (text.data() == scratch_.data()) {
            keys_[p] = Key{nullptr, converted_.size(), text.size()};
            converted_ += text;
        } else {
            keys_[p] = Key{text.data(), 0, text.size()};
        }
    }
    const std::size_t mask = size - 1;
    for (std::uint64_t p = 0; p < dictionary.count; ++p) {
        const std::string_view key = text(keys_[p]);
        const std::uint32_t hash = keyHash(key);
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.position == 0) {
                slot = Slot{hash, static_cast<std::uint32_t>(p + 1)};
                break;
            }
            // An equal key is already in, so the later one gets no slot and the first keeps its
            // place.
            if (slot.hash == hash && text(keys_[slot.position - 1]) == key) break;
        }
    }
    references_ = references;
    return true;
}

// Probes as build() does, from the low bits of the hash onward: with 16 slots, hash 0x1F starts at
// slot 15 and goes on at 0. A free slot proves the key absent.
std::uint64_t BinaryPlistReader::KeyTable::position(std::string_view key) const {
    if (slots_.empty()) return kNone;
    const std::uint32_t hash = keyHash(key);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.position == 0) return kNone;
        if (slot.hash == hash && text(keys_[slot.position - 1]) == key) return slot.position - 1;
    }
}

}  // namespace platform
