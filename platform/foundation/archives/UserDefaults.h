#pragma once
// User defaults: the standard domain and named suites (the application group's suite is
// read by the Today widget, another process). Each is a property-list file in the user's
// configuration folder ("defaults.plist", "suites/<name>.plist"), loaded on first use and
// rewritten atomically at once after every change, so another process always reads a
// whole file. The standard defaults are one object per process (cleared by
// resetProcessState()); so is each suite, by name.
// Absent keys read as 0 / NO / nothing. A file that cannot be read or parsed reads as
// empty and its error is kept in lastError() and logged, never a crash; a file is read only
// when it is a regular file of at most kMaxFileBytes (checked before a byte is read) that
// expands to at most kMaxValues (checked before libplist builds it). A file that was not read
// is moved aside (NAME.damaged, NAME.too-large) by the next write, never written over; a file
// this reader would refuse is never written. A file that is read can always take the
// program's settings: when a change would take it past a bound, the entries that take the
// most room are left out of it (DefaultsTrim.h), the file as it stood kept as NAME.too-large.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/files/FileStatus.h"

namespace platform {

class UserDefaults {
public:
    // The largest defaults file read. Every change rewrites the whole file, so what this
    // application writes stays far below it.
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{16} << 20;
    // The most values a defaults file may expand to (each array item, dictionary key and
    // value, every copy of a value the file refers to twice): far above what settings hold,
    // and little enough to read in a moment. A file past it is not read, and a file past it
    // (or past kMaxFileBytes) is not written: a change that would make one leaves out what
    // takes the most room, or is not made when it alone is past them.
    static constexpr std::uint64_t kMaxValues = 200'000;

    // The standard defaults of this process.
    static UserDefaults& standard();
    // The suite `name` (e.g. the application group); nothing when the name cannot name a
    // suite (empty, a path, a leading dot, control characters): callers then do nothing.
    static std::shared_ptr<UserDefaults> suite(const std::string& name);

    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Getters. Numbers convert among themselves (a bool reads as 0/1, a real is truncated).
    bool objectIsPresent(const std::string& key);
    std::optional<std::string> stringForKey(const std::string& key);
    bool boolForKey(const std::string& key);
    std::int64_t integerForKey(const std::string& key);
    double doubleForKey(const std::string& key);
    std::optional<std::vector<std::uint8_t>> dataForKey(const std::string& key);
    // An array of strings; nothing when absent or when any item is not a string.
    std::optional<std::vector<std::string>> stringArrayForKey(const std::string& key);

    // Setters: each writes the file at once. Text must be UTF-8 without NUL; other text is
    // not stored (lastError() says so).
    void setObject(const std::string& value, const std::string& key);
    void setObject(const std::vector<std::uint8_t>& value, const std::string& key);
    void setObject(const std::vector<std::string>& value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setInteger(std::int64_t value, const std::string& key);
    void setDouble(double value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // Writes what a failed write left unsaved, then reads the file again so that changes
    // made by another process become visible. False when a write fails.
    bool synchronize();

    // Told (with the file's path and the failure) when writing a defaults file starts failing;
    // not again while it keeps failing, and again after a write succeeded. The values stay
    // set in memory and every change tries the file again. Cleared by resetProcessState().
    using WriteFailureHandler = std::function<void(const std::string& path, const FileStatus& failure)>;
    static void setWriteFailureHandler(WriteFailureHandler handler);

    std::string filePath() const;
    // The last load, write or refusal error; a good write clears it.
    std::string lastError() const;

private:
    struct Store;
    explicit UserDefaults(std::string relativePath);
    Store& loaded();         // the store, read from the file on first use; mutex_ held
    // The value of `key` (a libplist node, or null), the key counted as the program's own.
    void* lookup(const std::string& key);
    // Writes the store's file, `changing` (the key just set, or null) kept; mutex_ held.
    bool save(Store& store, const std::string* changing = nullptr);
    // Leaves the entries that take the most room out of the store, when that makes the
    // encoded file (`bin`, replaced) one the reader takes; false when nothing does.
    bool makeRoom(Store& store, const std::string* changing, char*& bin, std::uint32_t& length);
    bool keepAside(Store& store);  // moves an unread file out of the way; false when it cannot
    void changed(const std::string* key = nullptr);  // after a change: save, report a failure
    // Sets `key` to `value` (a libplist node, taken) and saves; mutex_ held.
    void put(const std::string& key, void* value);

    std::string relativePath_;  // under the configuration folder, resolved at each load
    mutable std::mutex mutex_;
    std::unique_ptr<Store> store_;
};

}  // namespace platform
