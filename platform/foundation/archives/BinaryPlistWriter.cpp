#include "platform/foundation/archives/BinaryPlistWriter.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

namespace platform {

namespace {

constexpr std::uint8_t kFalse = 0x08, kTrue = 0x09, kInt = 0x10, kReal = 0x20, kData = 0x40, kAscii = 0x50,
                       kUtf16 = 0x60, kUid = 0x80, kArray = 0xA0, kDict = 0xD0;
constexpr std::size_t kWriterTrailerSize = 32;

// Bytes needed for an unsigned value: 1, 2, 4 or 8.
unsigned widthFor(std::uint64_t v) {
    if (v <= 0xFF) return 1;
    if (v <= 0xFFFF) return 2;
    if (v <= 0xFFFFFFFFull) return 4;
    return 8;
}

void appendBigEndian(std::string& out, std::uint64_t v, unsigned width) {
    for (unsigned i = width; i > 0; --i) out.push_back(static_cast<char>((v >> (8 * (i - 1))) & 0xFF));
}

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint64_t v, unsigned width) {
    for (unsigned i = width; i > 0; --i) out.push_back(static_cast<std::uint8_t>((v >> (8 * (i - 1))) & 0xFF));
}

// An integer object: non-negative values in the fewest of 1, 2, 4 or 8 bytes (read as
// unsigned), negative ones in 8 bytes (read as signed).
template <class Out>
void appendInteger(Out& out, std::int64_t value) {
    unsigned width = value < 0 ? 8 : widthFor(static_cast<std::uint64_t>(value));
    out.push_back(static_cast<typename Out::value_type>(kInt | std::countr_zero(width)));
    appendBigEndian(out, static_cast<std::uint64_t>(value), width);
}

// A marker with its count: in the low nibble below 15, else as an integer object after it.
template <class Out>
void appendMarker(Out& out, std::uint8_t kind, std::uint64_t count) {
    if (count < 15) {
        out.push_back(static_cast<typename Out::value_type>(kind | count));
        return;
    }
    out.push_back(static_cast<typename Out::value_type>(kind | 0x0F));
    appendInteger(out, static_cast<std::int64_t>(count));
}

}  // namespace

BinaryPlistWriter::BinaryPlistWriter() : scalarTable_(1024) {}

std::string_view BinaryPlistWriter::scalarView(Ref ref) const {
    const Object& o = objects_[ref];
    return std::string_view(scalarBytes_).substr(o.start, o.length);
}

BinaryPlistWriter::Ref BinaryPlistWriter::internScalar(std::size_t start) {
    const std::string_view encoding = std::string_view(scalarBytes_).substr(start);
    const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>()(encoding));
    const std::size_t mask = scalarTable_.size() - 1;
    std::size_t i = hash & mask;
    for (;; i = (i + 1) & mask) {
        Slot& slot = scalarTable_[i];
        if (slot.ref == kNoRef) break;
        if (slot.hash == hash && scalarView(slot.ref) == encoding) {
            scalarBytes_.resize(start);
            return slot.ref;
        }
    }
    const Ref ref = static_cast<Ref>(objects_.size());
    objects_.push_back(Object{start, static_cast<std::uint32_t>(encoding.size()), 0});
    scalarTable_[i] = Slot{hash, ref};
    if (++scalarCount_ * 2 > scalarTable_.size()) growScalarTable();
    return ref;
}

void BinaryPlistWriter::growScalarTable() {
    std::vector<Slot> table(scalarTable_.size() * 2);
    const std::size_t mask = table.size() - 1;
    for (const Slot& slot : scalarTable_) {
        if (slot.ref == kNoRef) continue;
        std::size_t i = slot.hash & mask;
        while (table[i].ref != kNoRef) i = (i + 1) & mask;
        table[i] = slot;
    }
    scalarTable_.swap(table);
}

BinaryPlistWriter::Ref BinaryPlistWriter::boolean(bool value) {
    std::size_t start = scalarBytes_.size();
    scalarBytes_.push_back(static_cast<char>(value ? kTrue : kFalse));
    return internScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::integer(std::int64_t value) {
    std::size_t start = scalarBytes_.size();
    appendInteger(scalarBytes_, value);
    return internScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::real(double value) {
    std::size_t start = scalarBytes_.size();
    float narrow = static_cast<float>(value);
    if (static_cast<double>(narrow) == value) {  // exact in 4 bytes (never NaN)
        scalarBytes_.push_back(static_cast<char>(kReal | 2));
        appendBigEndian(scalarBytes_, std::bit_cast<std::uint32_t>(narrow), 4);
    } else {
        scalarBytes_.push_back(static_cast<char>(kReal | 3));
        appendBigEndian(scalarBytes_, std::bit_cast<std::uint64_t>(value), 8);
    }
    return internScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::string(std::string_view value) {
    value = value.substr(0, value.find('\0'));
    std::size_t start = scalarBytes_.size();
    bool ascii = true;
    for (char c : value)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        appendMarker(scalarBytes_, kAscii, value.size());
        scalarBytes_.append(value);
        return internScalar(start);
    }
    std::u16string units;
    units.reserve(value.size());
    const char* s = value.data();
    std::int32_t length = static_cast<std::int32_t>(value.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) c = 0xFFFD;
        if (U_IS_BMP(c)) {
            units.push_back(static_cast<char16_t>(c));
        } else {
            units.push_back(static_cast<char16_t>(U16_LEAD(c)));
            units.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        }
    }
    appendMarker(scalarBytes_, kUtf16, units.size());
    for (char16_t u : units) appendBigEndian(scalarBytes_, u, 2);
    return internScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::data(const std::uint8_t* bytes, std::size_t size) {
    std::size_t start = scalarBytes_.size();
    appendMarker(scalarBytes_, kData, size);
    scalarBytes_.append(reinterpret_cast<const char*>(bytes), size);
    return internScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::uid(std::uint64_t value) {
    std::size_t start = scalarBytes_.size();
    unsigned width = widthFor(value);
    scalarBytes_.push_back(static_cast<char>(kUid | (width - 1)));
    appendBigEndian(scalarBytes_, value, width);
    return internScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::array(std::span<const Ref> items) {
    Ref ref = static_cast<Ref>(objects_.size());
    objects_.push_back(Object{refs_.size(), static_cast<std::uint32_t>(items.size()), kArray});
    refs_.insert(refs_.end(), items.begin(), items.end());
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::dictionary(std::span<const Ref> keys, std::span<const Ref> values) {
    Ref ref = static_cast<Ref>(objects_.size());
    std::size_t count = std::min(keys.size(), values.size());
    objects_.push_back(Object{refs_.size(), static_cast<std::uint32_t>(count), kDict});
    refs_.insert(refs_.end(), keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(count));
    refs_.insert(refs_.end(), values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count));
    return ref;
}

std::vector<std::uint8_t> BinaryPlistWriter::finish(Ref top) const {
    const unsigned refSize = widthFor(objects_.empty() ? 0 : objects_.size() - 1);
    std::vector<std::uint8_t> out;
    out.reserve(8 + scalarBytes_.size() + refs_.size() * refSize + objects_.size() * 5 + kWriterTrailerSize);
    const char header[] = "bplist00";
    out.insert(out.end(), header, header + 8);
    std::vector<std::uint64_t> offsets;
    offsets.reserve(objects_.size());
    for (const Object& o : objects_) {
        offsets.push_back(out.size());
        if (o.marker == 0) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(scalarBytes_.data()) + o.start;
            out.insert(out.end(), p, p + o.length);
            continue;
        }
        appendMarker(out, o.marker, o.length);
        std::size_t refCount = o.marker == kDict ? 2 * std::size_t{o.length} : o.length;
        for (std::size_t i = 0; i < refCount; ++i) appendBigEndian(out, refs_[o.start + i], refSize);
    }
    const std::uint64_t tableOffset = out.size();
    const unsigned offsetSize = widthFor(offsets.empty() ? 0 : offsets.back());
    for (std::uint64_t offset : offsets) appendBigEndian(out, offset, offsetSize);
    out.insert(out.end(), 6, 0);  // unused, then the sort version
    out.push_back(static_cast<std::uint8_t>(offsetSize));
    out.push_back(static_cast<std::uint8_t>(refSize));
    appendBigEndian(out, objects_.size(), 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}

}  // namespace platform
