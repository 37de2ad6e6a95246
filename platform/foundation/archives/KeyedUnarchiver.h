#pragma once
// Reads a keyed archive written by KeyedArchiver (or by the platform's keyed archiver in
// the same layout). Damaged or foreign input never crashes: the first problem found fails
// the unarchiver with a message, and from then on every decode call returns its empty value.
//
// Invariants:
// - Each record is decoded at most once per archive; later references return the same
//   shared_ptr. A record is registered before its initWithCoder runs.
// - A record can be reached again while it is still being decoded only as a weak reference
//   (decodeWeakObject...); an owning reference to a record under construction is a cycle of
//   owners and fails the archive. So no decoded graph holds a cycle of shared_ptrs.
// - Values other than records are rebuilt at every reference; a value that contains
//   itself fails, and the total work is bounded by the size of the input.
// - Record classes must be registered in CodingRegistry and allowed by the caller (the
//   class or one of its registered ancestors is in the allowed list); the platform's value
//   classes (strings, numbers, data, dates, UUIDs, arrays, sets, dictionaries) always are.
// - With a record bound, every reference to a record of a counted class that the decoding
//   meets counts, as it meets it (a record referred to from many places counts at each), and
//   the decoding stops one past the bound. The class is the one the decoding reads from the
//   record's "$class", so no record is decoded without being counted.
// One thread uses an unarchiver at a time; each thread may have its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/archives/ArchiveResult.h"
#include "platform/foundation/archives/ArchiveValue.h"
#include "platform/foundation/archives/Coding.h"
#include "platform/foundation/geometry/Geometry.h"

namespace platform {

// How many records of some classes one decoding may meet (see the invariants above). The
// references a list holds are counted together, before any of its items is decoded, so a list
// past the bound is refused without building what it names.
struct ArchiveRecordBound {
    std::function<bool(std::string_view className)> counts;  // the classes counted
    std::uint64_t limit = 0;                                  // 0: no bound
};

class KeyedUnarchiver {
public:
    // Opens the archive; failed() tells whether the bytes are a keyed archive at all. The
    // bytes are read in place: given as an lvalue they must outlive the unarchiver (they are
    // not copied), handed over they are kept.
    KeyedUnarchiver(const std::vector<std::uint8_t>& data, std::vector<std::string> allowedClasses);
    KeyedUnarchiver(std::vector<std::uint8_t>&& data, std::vector<std::string> allowedClasses);
    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    using RecordBound = ArchiveRecordBound;
    // The error of an archive that went past its record bound.
    static constexpr const char* kPastRecordBound = "archive holds more records than its bound";

    // The "root" value of an archive.
    static ArchiveResult<ArchiveValue> unarchivedValue(const std::vector<std::uint8_t>& data,
                                                       std::vector<std::string> allowedClasses,
                                                       CoderDelegate* delegate = nullptr,
                                                       std::function<bool()> keepGoing = {},
                                                       RecordBound bound = {});
    // The "root" record as a T; a root of another kind or class is an error, a null root
    // (or a record that decoded as nothing) gives nullptr.
    template <class T>
    static ArchiveResult<std::shared_ptr<T>> unarchivedObject(const std::vector<std::uint8_t>& data,
                                                              std::vector<std::string> allowedClasses,
                                                              CoderDelegate* delegate = nullptr) {
        KeyedUnarchiver coder(data, std::move(allowedClasses));
        coder.setDelegate(delegate);
        std::shared_ptr<T> root = coder.decodeObjectOf<T>("root");
        coder.finishDecoding();
        if (coder.failed()) return ArchiveResult<std::shared_ptr<T>>::failure(coder.error());
        return ArchiveResult<std::shared_ptr<T>>::success(std::move(root));
    }

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // Fails the archive (the first message is kept). For records that find their keys unusable.
    void failWithError(const std::string& message);

    // Seen by every record decoded through this unarchiver, nested ones included; a record
    // may set it while it decodes, and the records decoded after that see the new one.
    void setDelegate(CoderDelegate* delegate) { delegate_ = delegate; }
    CoderDelegate* delegate() const { return delegate_; }
    // Asked every kKeepGoingRecords references to records (a record named again counts too):
    // NO fails the archive ("stopped"), so that a quit need not wait for a large one to be
    // decoded.
    static constexpr std::uint64_t kKeepGoingRecords = 256;
    void setKeepGoing(std::function<bool()> keepGoing) { keepGoing_ = std::move(keepGoing); }
    // Set before anything is decoded.
    void setRecordBound(RecordBound bound);
    // The references to counted records met so far (one past the limit at most).
    std::uint64_t recordsCounted() const;

    // Keys of the record being decoded (or of "$top" outside any record). A missing key
    // reads as 0, NO, empty or null; a key holding a value of another kind fails the archive.
    // Keys are views, so a key given as a literal is never copied into a string.
    bool containsValueForKey(std::string_view key) const;
    bool decodeBool(std::string_view key);
    std::int32_t decodeInt32(std::string_view key);  // out of range: fails
    std::int64_t decodeInt64(std::string_view key);
    float decodeFloat(std::string_view key);
    double decodeDouble(std::string_view key);
    Rect decodeRect(std::string_view key);
    std::string decodeString(std::string_view key);                  // null: ""
    std::optional<std::string> decodeOptionalString(std::string_view key);  // null: nullopt
    std::vector<std::uint8_t> decodeData(std::string_view key);      // null: empty
    std::optional<double> decodeDate(std::string_view key);          // seconds since 1970
    std::optional<ArchiveValue::UUIDBytes> decodeUUID(std::string_view key);
    // Any value, records included (owning references).
    ArchiveValue decodeValue(std::string_view key);
    // nullopt when the key is missing or null.
    std::optional<ArchiveValue::Array> decodeArray(std::string_view key);
    std::optional<ArchiveValue::Array> decodeSet(std::string_view key);

    // An owning reference to a record.
    std::shared_ptr<Coding> decodeObject(std::string_view key);
    // Same, as a T; a record of another class fails the archive.
    template <class T>
    std::shared_ptr<T> decodeObjectOf(std::string_view key) {
        return castRecord<T>(decodeObject(key));
    }
    // A reference that may lead back to a record still being decoded (a parent): keep it
    // as a weak_ptr. The record is alive at least as long as this unarchiver.
    std::shared_ptr<Coding> decodeWeakObject(std::string_view key);
    template <class T>
    std::weak_ptr<T> decodeWeakObjectOf(std::string_view key) {
        return castRecord<T>(decodeWeakObject(key));
    }
    // An array of records of class T (nullopt when the key is missing or null). Items that
    // decoded as nothing are left out; an item that is not a T record fails the archive.
    template <class T>
    std::optional<std::vector<std::shared_ptr<T>>> decodeObjects(std::string_view key) {
        auto array = decodeArray(key);
        if (!array) return std::nullopt;
        std::vector<std::shared_ptr<T>> out;
        out.reserve(array->size());
        for (auto& item : *array) {
            if (item.isNull()) continue;
            auto* object = item.get<ArchiveValue::Object>();
            std::shared_ptr<T> typed = object ? std::dynamic_pointer_cast<T>(*object) : nullptr;
            if (!typed) {
                failWithError("array \"" + std::string(key) + "\" holds an item of an unexpected kind");
                return std::nullopt;
            }
            out.push_back(std::move(typed));
        }
        return out;
    }

    // Drops the decoder's own references to the records it made. Records held only by
    // weak references die here.
    void finishDecoding();

private:
    template <class T>
    std::shared_ptr<T> castRecord(std::shared_ptr<Coding> record) {
        if (!record) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(record);
        if (!typed) failWithError("record of class \"" + record->codingClassName() + "\" where another was expected");
        return typed;
    }

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
    CoderDelegate* delegate_ = nullptr;
    std::function<bool()> keepGoing_;
    std::uint64_t recordsMet_ = 0;
};

}  // namespace platform
