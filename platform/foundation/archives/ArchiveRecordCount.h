#pragma once
// How many records of some classes a keyed archive holds, found before anything is decoded:
// the entries of "$objects" that are records (dictionaries naming a class through "$class")
// whose class name the caller counts. Every record a decoding could make is such an entry, so
// the count bounds what decoding the archive builds.
//
// The archive is read in place, a few bytes at a time: from memory, or from a file through a
// small cache of its pages (a few MB, however large the file), so that a file past a bound is
// refused without ever being held whole. The walk stops one record past `limit`. Damaged input
// gives an error, never a read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform::archive_format {

struct RecordCount {
    std::uint64_t records = 0;  // limit + 1 when the archive holds more than `limit`
    std::string error;          // why the archive could not be walked; empty when it could
    bool ok() const { return error.empty(); }
};

using CountedClass = std::function<bool(std::string_view className)>;

RecordCount countRecords(const std::uint8_t* data, std::size_t size, const CountedClass& counted, std::uint64_t limit);
// The same for the file open on `fd` (`size` bytes), read through pread. `keepGoing`, when given,
// is asked now and then: false stops the walk with the error "stopped".
RecordCount countRecordsInFile(int fd, std::uint64_t size, const CountedClass& counted, std::uint64_t limit,
                               const std::function<bool()>& keepGoing = {});

}  // namespace platform::archive_format
