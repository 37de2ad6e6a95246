// Counting the records of a keyed archive in place (see ArchiveRecordCount.h). The walk reads
// the binary property list's trailer, the "$objects" array of the top dictionary, and of each
// entry only its marker and, for a dictionary, its "$class" key (the archiver writes it last,
// so it is looked for from the end). Class records and keys are read once each.
#include "platform/foundation/archives/ArchiveRecordCount.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace platform::archive_format {

// Named for this file: the folder is compiled in unity batches.
namespace recordcount {

// Together they set the smallest archive open() accepts, 40 bytes.
constexpr std::size_t kHeaderSize = 8, kTrailerSize = 32;
// Keys and class names longer than this are none of those the walk looks for.
constexpr std::uint64_t kLongestText = 256;
// The keys remembered as being "$class" or not; past it a key is read each time.
constexpr std::size_t kRememberedKeys = 4096;
// How many entries pass between two calls of keepGoing.
constexpr std::uint64_t kEntriesBetweenLooks = 4096;

// High nibbles of the marker byte that starts each object. object() accepts other kinds too, but
// reports them with a count of 0.
constexpr std::uint8_t kAscii = 0x5, kUtf16 = 0x6, kUid = 0x8, kArray = 0xA, kDictionary = 0xD;

// The archive in memory.
class MemoryBytes {
public:
    MemoryBytes(const std::uint8_t* data, std::uint64_t size) : data_(data), size_(size) {}
    std::uint64_t size() const { return size_; }
    // `n` bytes at `offset`, or nullptr past the end.
    const std::uint8_t* at(std::uint64_t offset, std::size_t n) {
        // Compares by subtraction because offset + n could wrap. With 100 bytes, offset 98 and n
        // 4, only 2 remain and the result is nullptr.
        return offset <= size_ && n <= size_ - offset ? data_ + offset : nullptr;
    }

private:
    const std::uint8_t* data_;
    std::uint64_t size_;
};

// The archive in a file, read through a few pages kept by their last use.
class FileBytes {
public:
    FileBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    std::uint64_t size() const { return size_; }
    // The pointer leads into a cached page or scratch_, so it holds only until the next call;
    // callers use the bytes before reading again. A length of 0 is refused, as offset + n - 1
    // would wrap at offset 0.
    const std::uint8_t* at(std::uint64_t offset, std::size_t n) {
        if (offset > size_ || n > size_ - offset || n == 0) return nullptr;
        const std::uint64_t first = offset / kPageSize, last = (offset + n - 1) / kPageSize;
        if (first == last) {
            const Page* p = page(first);
            return p ? p->bytes.data() + (offset - first * kPageSize) : nullptr;
        }
        // The range crosses a page border and is pieced together. For offset 65530 and n 10, page
        // 0 gives 6 bytes from position 65530 and page 1 gives 4 from position 0.
        scratch_.resize(n);
        std::size_t done = 0;
        for (std::uint64_t number = first; number <= last; ++number) {
            // Copied from before the next turn, since another page() call may move or refill the
            // pages.
            const Page* p = page(number);
            if (!p) return nullptr;
            const std::uint64_t from = std::max(offset + done, number * kPageSize) - number * kPageSize;
            const std::size_t take = std::min<std::size_t>(n - done, p->bytes.size() - from);
            std::memcpy(scratch_.data() + done, p->bytes.data() + from, take);
            done += take;
        }
        return scratch_.data();
    }

private:
    // 64 pages of 64 KiB keep the cache to 4 MiB, however large the archive is.
    static constexpr std::uint64_t kPageSize = 64 * 1024;
    static constexpr std::size_t kPages = 64;
    struct Page {
        std::uint64_t number = 0;
        std::uint64_t used = 0;
        std::vector<std::uint8_t> bytes;
    };

    const Page* page(std::uint64_t number) {
        // Ticks once per lookup; a page's `used` is the tick of its latest use, and the smallest
        // one marks the page to replace.
        ++clock_;
        // Tries the page of the previous lookup before searching. The range test matters because
        // last_ points past the end after a failed read and while there are no pages.
        if (last_ < pages_.size() && pages_[last_].number == number) {
            pages_[last_].used = clock_;
            return &pages_[last_];
        }
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            if (pages_[i].number != number) continue;
            last_ = i;
            pages_[i].used = clock_;
            return &pages_[i];
        }
        std::size_t slot = pages_.size();
        if (slot < kPages) {
            pages_.emplace_back();
        } else {
            slot = static_cast<std::size_t>(std::min_element(pages_.begin(), pages_.end(), [](const Page& a, const Page& b) {
                                                return a.used < b.used;
                                            }) - pages_.begin());
        }
        Page& p = pages_[slot];
        const std::uint64_t start = number * kPageSize;
        // The file's last page is shorter: for 100000 bytes, page 1 holds 34464. The start lies
        // below size_, because at() has checked the range.
        p.bytes.resize(static_cast<std::size_t>(std::min(kPageSize, size_ - start)));
        std::size_t got = 0;
        while (got < p.bytes.size()) {
            // pread may deliver less than asked, hence the loop. It takes its own offset and
            // leaves the descriptor's position alone.
            const ssize_t n = ::pread(fd_, p.bytes.data() + got, p.bytes.size() - got, static_cast<off_t>(start + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A half-filled page must not stay: a new one still carries number 0 and a reused
                // one its old number, so a later lookup would take its bytes for that page.
                // Erasing shifts the later pages, so last_ is put out of range.
                pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(slot));  // the file shrank or failed
                last_ = pages_.size();
                return nullptr;
            }
            got += static_cast<std::size_t>(n);
        }
        // Set only once the page is completely read, so a lookup by number finds whole pages.
        p.number = number;
        p.used = clock_;
        last_ = slot;
        return &p;
    }

    int fd_;
    std::uint64_t size_;
    std::vector<Page> pages_;
    std::size_t last_ = 0;
    std::uint64_t clock_ = 0;
    std::vector<std::uint8_t> scratch_;
};

// One pass over an archive, with the byte source as a parameter so that memory and file share the
// same logic. It keeps references to the source and both callbacks, which must outlive it. open()
// has to succeed before any other read, because it sets the widths and the table position they
// rely on.
template <class Bytes>
class Walk {
public:
    Walk(Bytes& bytes, const CountedClass& counted, std::uint64_t limit, const std::function<bool()>& keepGoing)
        : bytes_(bytes), counted_(counted), limit_(limit), keepGoing_(keepGoing) {}

    RecordCount run() {
        RecordCount out;
        Object top, objects;
        std::uint64_t objectsIndex = 0;
        if (!open()) return fail("not a binary property list");
        if (!object(top_, top) || top.high != kDictionary) return fail("the archive has no top dictionary");
        if (!valueOf(top, "$objects", objectsIndex) || !object(objectsIndex, objects) || objects.high != kArray)
            return fail("the archive has no \"$objects\"");
        for (std::uint64_t i = 0; i < objects.count; ++i) {
            // Also asked at entry 0, so a caller who has already given up gets no walk at all. An
            // empty function means nobody can stop it.
            if (i % kEntriesBetweenLooks == 0 && keepGoing_ && !keepGoing_()) return fail("stopped");
            std::uint64_t index = 0;
            Object entry;
            // "$objects" holds references, so each entry takes two steps: its place in the array
            // gives an object index, and the offset table gives that object's position.
            if (!ref(objects, i, index) || !object(index, entry)) return fail("damaged archive entry");
            if (entry.high != kDictionary) continue;
            std::uint64_t uid = 0;
            // A dictionary from which no class UID can be got is passed over, whereas a UID that
            // leads to no class record ends the walk with an error.
            if (!classOf(entry, uid)) continue;
            bool counted = false;
            if (!isCounted(objects, uid, counted)) return fail("damaged class record");
            // Stops at the first record beyond the limit: with a limit of 1000 the result is 1001,
            // which means "more than 1000" and not the full number.
            if (counted && ++out.records > limit_) return out;
        }
        return out;
    }

private:
    struct Object {
        std::uint8_t high = 0;  // the marker's high nibble
        std::uint64_t count = 0;
        std::uint64_t at = 0;   // where the payload or the references begin
    };

    RecordCount fail(const char* why) const {
        // Starts from a fresh result, so records counted before the failure are not passed on.
        RecordCount r;
        r.error = why;
        return r;
    }

    // The bytes 01 2C give 300. The width must not exceed 8, or the leading bytes would be shifted
    // out; each caller keeps to that.
    bool bigEndian(std::uint64_t offset, std::size_t width, std::uint64_t& out) {
        const std::uint8_t* p = bytes_.at(offset, width);
        if (!p) return false;
        out = 0;
        for (std::size_t i = 0; i < width; ++i) out = (out << 8) | p[i];
        return true;
    }

    bool open() {
        const std::uint64_t size = bytes_.size();
        if (size < kHeaderSize + kTrailerSize) return false;
        const std::uint8_t* header = bytes_.at(0, kHeaderSize);
        if (!header || std::memcmp(header, "bplist00", kHeaderSize) != 0) return false;
        const std::uint64_t trailer = size - kTrailerSize;
        // The trailer's bytes 6 and 7 are the widths of a table offset and of an object reference.
        // The object count, the top object's index and the table's position follow as 8-byte
        // numbers.
        const std::uint8_t* sizes = bytes_.at(trailer + 6, 2);
        if (!sizes) return false;
        offsetSize_ = sizes[0];
        refSize_ = sizes[1];
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
        if (!bigEndian(trailer + 8, 8, objectCount_) || !bigEndian(trailer + 16, 8, top_) ||
            !bigEndian(trailer + 24, 8, table_))
            return false;
        // Proves that the whole offset table fits before the trailer, so object() can compute
        // table_ + index * offsetSize_ without overflow. With the table at 900, the trailer at
        // 1000 and 2-byte offsets, at most 50 objects pass.
        return objectCount_ != 0 && top_ < objectCount_ && table_ >= kHeaderSize && table_ <= trailer &&
               objectCount_ <= (trailer - table_) / offsetSize_;
    }

    // Finds an object through the offset table and decodes its marker. On success the payload of
    // the kinds listed in the switch is known to end before the table, which is what lets ref()
    // and the text readers add to `at` without checks of their own.
    bool object(std::uint64_t index, Object& out) {
        std::uint64_t offset = 0;
        if (index >= objectCount_ || !bigEndian(table_ + index * offsetSize_, offsetSize_, offset)) return false;
        if (offset < kHeaderSize || offset >= table_) return false;
        const std::uint8_t* marker = bytes_.at(offset, 1);
        if (!marker) return false;
        // 0xD3 splits into 0xD, a dictionary, and 3, its number of pairs.
        out.high = *marker >> 4;
        std::uint64_t count = *marker & 0x0F;
        std::uint64_t at = offset + 1;
        std::uint64_t unit = 0;
        switch (out.high) {
            // A UID's low nibble is its length in bytes minus one, so 0x80 is followed by one
            // byte. More than 8 would not fit the 64-bit result.
            case kUid:
                count += 1;
                unit = 1;
                if (count > 8) return false;
                break;
            case kAscii: unit = 1; break;
            case kUtf16: unit = 2; break;
            case kArray: unit = refSize_; break;
            // A dictionary stores all its key references first and then all its values, so each
            // pair takes two references.
            case kDictionary: unit = 2 * refSize_; break;
            // Returns before the division below, where a unit of 0 would be fatal.
            default: out.count = 0; out.at = at; return true;  // nothing of it is read
        }
        if (out.high != kUid && count == 0x0F) {  // the count follows as an integer object
            const std::uint8_t* intMarker = bytes_.at(at, 1);
            if (!intMarker || (*intMarker >> 4) != 0x1 || (*intMarker & 0x0F) > 3) return false;
            // The low nibble is a power of two: AF 11 01 2C is an array whose count takes 2 bytes,
            // 0x012C, so it has 300 references, and they begin 3 bytes further on.
            const std::size_t width = std::size_t{1} << (*intMarker & 0x0F);
            if (!bigEndian(at + 1, width, count)) return false;
            at += 1 + width;
        }
        // Divides the room left by the unit, as multiplying a count of up to 8 bytes could wrap
        // and slip through.
        if (at > table_ || count > (table_ - at) / unit) return false;
        out.count = count;
        out.at = at;
        return true;
    }

    bool ref(const Object& container, std::uint64_t i, std::uint64_t& out) {
        // For a dictionary, positions 0 to count - 1 are keys and count to 2 * count - 1 values:
        // with 3 pairs, the value of key 1 is at position 4.
        return bigEndian(container.at + i * refSize_, refSize_, out);
    }

    // Whether the object at `index` is the text `expected` (ASCII or UTF-16).
    bool isText(std::uint64_t index, std::string_view expected) {
        Object o;
        // The count is in characters or UTF-16 units, so a text of another length is turned down
        // from its marker and length alone.
        if (!object(index, o) || (o.high != kAscii && o.high != kUtf16) || o.count != expected.size()) return false;
        if (o.high == kAscii) {
            const std::uint8_t* p = bytes_.at(o.at, expected.size());
            return p && std::memcmp(p, expected.data(), expected.size()) == 0;
        }
        for (std::uint64_t i = 0; i < o.count; ++i) {
            std::uint64_t unit = 0;
            if (!bigEndian(o.at + 2 * i, 2, unit) || unit != static_cast<unsigned char>(expected[i])) return false;
        }
        return true;
    }

    // The text at `index` when it is short; empty for anything else.
    std::string text(std::uint64_t index) {
        Object o;
        std::string out;
        // The length limit comes before any payload is read, so an archive cannot make this copy a
        // huge string.
        if (!object(index, o) || o.count > kLongestText) return out;
        if (o.high == kAscii) {
            if (const std::uint8_t* p = bytes_.at(o.at, o.count)) out.assign(reinterpret_cast<const char*>(p), o.count);
        } else if (o.high == kUtf16) {
            for (std::uint64_t i = 0; i < o.count; ++i) {
                std::uint64_t unit = 0;
                // A name outside ASCII is none the caller counts: it reads as nothing.
                if (!bigEndian(o.at + 2 * i, 2, unit) || unit >= 0x80) return {};
                out.push_back(static_cast<char>(unit));
            }
        }
        return out;
    }

    // The value of `key` in a dictionary.
    bool valueOf(const Object& dictionary, std::string_view key, std::uint64_t& out) {
        for (std::uint64_t j = 0; j < dictionary.count; ++j) {
            std::uint64_t k = 0;
            if (!ref(dictionary, j, k)) return false;
            // The first matching key decides; a later duplicate is not looked at.
            if (isText(k, key)) return ref(dictionary, dictionary.count + j, out);
        }
        return false;
    }

    bool isClassKey(std::uint64_t key) {
        // Remembered by object index, so the text of a key object that many records share is read
        // once and not for each record.
        if (auto it = classKeys_.find(key); it != classKeys_.end()) return it->second;
        const bool is = isText(key, "$class");
        if (classKeys_.size() < kRememberedKeys) classKeys_.emplace(key, is);
        return is;
    }

    // The UID a record names its class by; false for a dictionary that names none.
    bool classOf(const Object& entry, std::uint64_t& uid) {
        // Counts down with an unsigned index: for 3 pairs j is 2, 1, 0, and for none the body
        // never runs.
        for (std::uint64_t j = entry.count; j-- > 0;) {
            std::uint64_t key = 0, value = 0;
            if (!ref(entry, j, key)) return false;
            if (!isClassKey(key)) continue;
            Object v;
            if (!ref(entry, entry.count + j, value) || !object(value, v) || v.high != kUid) return false;
            return bigEndian(v.at, static_cast<std::size_t>(v.count), uid);
        }
        return false;
    }

    bool isCounted(const Object& objects, std::uint64_t uid, bool& counted) {
        // Remembered by UID, so the caller's predicate is asked once per class record, however
        // many records name it.
        if (auto it = classes_.find(uid); it != classes_.end()) {
            counted = it->second;
            return true;
        }
        std::uint64_t index = 0, name = 0;
        Object record;
        // The UID is a position inside "$objects", not an index into the offset table, so ref()
        // has to translate it before object() can be used.
        if (uid >= objects.count || !ref(objects, uid, index) || !object(index, record) || record.high != kDictionary ||
            !valueOf(record, "$classname", name))
            return false;
        counted = counted_(text(name));
        classes_.emplace(uid, counted);
        return true;
    }

    Bytes& bytes_;
    const CountedClass& counted_;
    std::uint64_t limit_;
    const std::function<bool()>& keepGoing_;
    std::size_t offsetSize_ = 0, refSize_ = 0;
    std::uint64_t objectCount_ = 0, top_ = 0, table_ = 0;
    // Keys differ between the two maps: object indexes in classKeys_, UIDs in classes_.
    std::unordered_map<std::uint64_t, bool> classKeys_, classes_;
};

}  // namespace recordcount

RecordCount countRecords(const std::uint8_t* data, std::size_t size, const CountedClass& counted, std::uint64_t limit) {
    recordcount::MemoryBytes bytes(data, size);
    // Left empty, which run() tests for, so a count in memory goes on to its end, the limit or an
    // error.
    const std::function<bool()> always;
    return recordcount::Walk<recordcount::MemoryBytes>(bytes, counted, limit, always).run();
}

// The descriptor stays the caller's and is not closed here. `size` fixes where the trailer is
// looked for; if the file turns out shorter, the page read fails and the result carries an error.
RecordCount countRecordsInFile(int fd, std::uint64_t size, const CountedClass& counted, std::uint64_t limit,
                               const std::function<bool()>& keepGoing) {
    recordcount::FileBytes bytes(fd, size);
    return recordcount::Walk<recordcount::FileBytes>(bytes, counted, limit, keepGoing).run();
}

}  // namespace platform::archive_format
