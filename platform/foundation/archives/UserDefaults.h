#pragma once
// User defaults: the standard domain and named suites (the application group's suite is
// read by the Today widget, another process). Each is a property-list file in the user's
// configuration folder ("defaults.plist", "suites/<name>.plist"), loaded on first use. The
// standard defaults are one object per process (cleared by resetProcessState()); so is each
// suite, by name.
//
// Writing: a change is seen at once by every read in this process; the file is rewritten
// (atomically, so another process always reads a whole file) once for all the changes of a
// turn of the main loop, at its end. A change made on another thread is written before the
// setter returns. The quit writes what is left (writeAllPending()), and so does a reset; a
// process killed loses at most the changes of the turn it was in.
//
// Absent keys read as 0 / NO / nothing. A file that cannot be read or parsed reads as
// empty and its error is kept in lastError() and logged, never a crash; a file is read only
// when it is a regular file of at most kMaxFileBytes (checked before a byte is read) that
// expands to at most kMaxValues and nests at most kMaxPlistNesting deep (checked before it is
// built). A file that was not read is moved aside (NAME.damaged, NAME.too-large) by the next
// write, never written over; a file this reader would refuse is never written. A file that is
// read can always take the program's settings: when a write would take it past a bound, other
// programs' entries that take the most room are left out of it before any of the program's own
// (DefaultsTrim.h), the file as it stood kept as NAME.too-large. At most three copies of each
// kind are kept beside a file, the first and the newest (KeptCopies.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/archives/DefaultsDictionary.h"
#include "platform/foundation/files/FileStatus.h"

namespace platform {

class UserDefaults {
public:
    // The largest defaults file read. Every write rewrites the whole file, so what this
    // application writes stays far below it.
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{16} << 20;
    // The most values a defaults file may expand to (each array item, dictionary key and
    // value, every copy of a value the file refers to twice): far above what settings hold,
    // and little enough to read in a moment. A file past it is not read, and a file past it
    // (or past kMaxFileBytes) is not written: a change that would make one leaves out what
    // takes the most room, or is not made when it alone is past them.
    static constexpr std::uint64_t kMaxValues = 200'000;
    // The keys this program writes begin so (the platform's services' too): its own, kept
    // before any other program's entries when a file must be trimmed. So are the keys it has
    // set since the file was read (the application group's, which the widget reads).
    static constexpr std::string_view kOwnKeyPrefix = "zendrak.Plenvio:";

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

    // Setters: the value is read back at once; the file takes it at the end of the turn. Text
    // must be UTF-8 without NUL; other text is not stored (lastError() says so), nor is a value
    // that alone would make a file the reader refuses (the key keeps what it held).
    void setObject(const std::string& value, const std::string& key);
    void setObject(const std::vector<std::uint8_t>& value, const std::string& key);
    void setObject(const std::vector<std::string>& value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setInteger(std::int64_t value, const std::string& key);
    void setDouble(double value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // Writes the changes not written yet, then reads the file again so that changes made by
    // another process become visible. False when the write fails (nothing is forgotten then).
    bool synchronize();
    // Writes the changes not written yet now, for a caller that needs them on disk before it
    // goes on. False when the write fails.
    bool writePending();
    // writePending() of the standard defaults and of every suite: the quit's last step.
    static void writeAllPending();

    // Told (with the file's path and the failure) when writing a defaults file starts failing;
    // not again while it keeps failing, and again after a write succeeded. The values stay
    // set in memory and the next change tries the file again. Cleared by resetProcessState().
    using WriteFailureHandler = std::function<void(const std::string& path, const FileStatus& failure)>;
    static void setWriteFailureHandler(WriteFailureHandler handler);

    std::string filePath() const;
    // The last load, write or refusal error; a good write clears it.
    std::string lastError() const;

private:
    struct Store;
    explicit UserDefaults(std::string relativePath);
    Store& loaded();  // the store, read from the file on first use; mutex_ held
    // The value of `key`; mutex_ held.
    std::optional<DefaultsDictionary::Value> lookup(const std::string& key);
    // Writes the store's file with every change; mutex_ held. False when it is not written.
    bool write(Store& store);
    // Leaves out of `encoded` (which the reader refuses, as `refused` says) what the trim
    // chooses, the file as it stands kept aside first; false, with the store's error set, when
    // no trim makes a file the reader takes or the file cannot be kept.
    bool makeRoom(Store& store, DefaultsDictionary::Encoded& encoded, const std::string& refused);
    bool keepAside(Store& store);  // moves an unread file out of the way; false when it cannot
    // Sets `key` to `value` and has it written (at the end of the turn, or at once off the
    // main thread); takes mutex_.
    void put(const std::string& key, DefaultsDictionary::Value value);

    std::string relativePath_;  // under the configuration folder, resolved at each load
    mutable std::mutex mutex_;
    std::unique_ptr<Store> store_;
};

}  // namespace platform
