#pragma once
// Writes a keyed archive: a binary property list with "$archiver" "NSKeyedArchiver",
// "$version" 100000, "$top" (the top-level keys, "root" for a single root value) and
// "$objects" ("$null" first, then every string, number, container and record, each
// referenced by UID).
//
// Invariant: a record (a Coding instance) is written once per archive, identified by its
// address; it is given its UID before its keys are written, so records reached again while
// it is being written (back references, cycles) refer to that UID. The archiver keeps every
// record it has written alive until it is destroyed, so an address is never reused.
// Records and containers nest at most archive_format::kMaxRecordNesting deep, as the
// unarchiver reads them: past that the archiver stops descending and fails (error()), and
// finishEncoding() gives nothing, so it never writes an archive that cannot be read back.
// One thread uses an archiver at a time; each thread may have its own.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/archives/ArchiveValue.h"
#include "platform/foundation/archives/Coding.h"
#include "platform/foundation/geometry/Geometry.h"

namespace platform {

class KeyedArchiver {
public:
    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    // An archive whose "root" is the value (a record, an array, ...); nothing (and the
    // failure logged, and given in `error` when asked for) when it cannot be written.
    static std::vector<std::uint8_t> archivedData(const ArchiveValue& root, CoderDelegate* delegate = nullptr,
                                                  std::string* error = nullptr);

    // Seen by every record written through this archiver, nested ones included.
    void setDelegate(CoderDelegate* delegate) { delegate_ = delegate; }
    CoderDelegate* delegate() const { return delegate_; }

    // Keys of the record being written (or of "$top" outside any record). Writing a key
    // again replaces it.
    void encodeBool(const std::string& key, bool value);
    void encodeInt32(const std::string& key, std::int32_t value);
    void encodeInt64(const std::string& key, std::int64_t value);
    void encodeFloat(const std::string& key, float value);
    void encodeDouble(const std::string& key, double value);
    // Written as "{{x, y}, {w, h}}" with numbers that read back exactly.
    void encodeRect(const std::string& key, const Rect& value);
    // Strings are cut at a NUL character (the property list form cannot hold one).
    void encodeString(const std::string& key, const std::string& value);
    void encodeOptionalString(const std::string& key, const std::optional<std::string>& value);  // nullopt: null
    void encodeData(const std::string& key, const std::vector<std::uint8_t>& value);
    void encodeDate(const std::string& key, double since1970);  // an NSDate record
    void encodeUUID(const std::string& key, const ArchiveValue::UUIDBytes& value);
    // A record, written once per archive; nullptr is written as null.
    void encodeObject(const std::string& key, std::shared_ptr<const Coding> value);
    // Any value; containers become NSArray, NSSet and NSDictionary records.
    void encodeValue(const std::string& key, const ArchiveValue& value);
    // An array of records (NSArray).
    template <class T>
    void encodeObjects(const std::string& key, const std::vector<std::shared_ptr<T>>& values) {
        ArchiveValue::Array array;
        array.reserve(values.size());
        for (const auto& v : values) array.emplace_back(std::const_pointer_cast<Coding>(std::shared_ptr<const Coding>(v)));
        encodeValue(key, ArchiveValue(std::move(array)));
    }

    // The archive's bytes (nothing after a failure). Ends the archive: later encode calls
    // are ignored.
    std::vector<std::uint8_t> finishEncoding();
    // Why the archive cannot be written; empty while it can.
    const std::string& error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    CoderDelegate* delegate_ = nullptr;
};

}  // namespace platform
