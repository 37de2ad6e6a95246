/*
 * Reads and replaces a file that may change at any moment, using a stamp plus a hash of the bytes
 * to tell one version from another. read() loops until the caller accepts a consistent reading,
 * the same refused version is seen twice running, or a limit, an error or a cut-short wait ends
 * it. The Version it returns is what replace() expects back, and isStill() compares the file with
 * it just before the new text goes in. The settle time and the wait hook are process-wide state,
 * guarded by an atomic and a mutex.
 */
#include "platform/foundation/files/SharedFile.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/OutsideFile.h"
#include "platform/foundation/runtime/Reset.h"

namespace platform {
namespace {

constexpr double kDefaultSettleSeconds = 1.0;
// A file that changed while it was read is read again after this share of the settle time.
constexpr double kRereadShare = 0.05;

std::atomic<double>& settleSeconds() {
    static std::atomic<double> seconds{kDefaultSettleSeconds};
    return seconds;
}

std::mutex& waitHookMutex() {
    static std::mutex m;
    return m;
}

std::function<void()>& waitHook() {
    static std::function<void()> hook;
    return hook;
}

// The hook is copied under the mutex and called outside it, so it may itself call setWaitHook()
// without deadlocking.
void callWaitHook() {
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(waitHookMutex());
        hook = waitHook();
    }
    if (hook) hook();
}

SharedFile::Stamp stampFromStatus(const struct stat& st) {
    SharedFile::Stamp s;
    s.exists = true;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    return s;
}

enum class ReadResult { Read, Vanished, TooLarge, Failed };

// The file's bytes, read as an outside file: only a regular file, never past `maxBytes`.
ReadResult readAll(const std::string& path, std::uint64_t maxBytes, std::string& bytes, std::string& error) {
    bytes.clear();
    OutsideFile file = OutsideFile::open(path, maxBytes);
    FileStatus read = file.readAll(bytes);
    if (read) return ReadResult::Read;
    // A refused read may have left part of the file here; callers get either the whole content or
    // none.
    bytes.clear();
    switch (file.refusal()) {
        case OutsideFile::Refusal::Missing: return ReadResult::Vanished;
        case OutsideFile::Refusal::TooLarge: return ReadResult::TooLarge;
        default: error = read.error; return ReadResult::Failed;
    }
}

}  // namespace

SharedFile::Stamp SharedFile::Stamp::of(const std::string& path) {
    struct stat st {};
    // Every stat() failure gives the default stamp, not just an absent file. Since stat() follows
    // symbolic links, the stamp describes the link's target.
    if (::stat(path.c_str(), &st) != 0) return {};
    return stampFromStatus(st);
}

bool SharedFile::Stamp::operator==(const Stamp& o) const {
    return exists == o.exists && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
}

std::size_t SharedFile::hashOf(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

// A text that `takes` refuses needs at least two readings. With the default settle time, a
// half-written "{" is refused, 1 s passes, and the same stamp and hash the second time give
// StoodStill with "{" in `bytes`. Had the file changed meanwhile, the new version would be offered
// to `takes` and the comparison would start over from it.
SharedFile::Reading SharedFile::read(const std::string& path, std::size_t maxBytes,
                                     const std::function<bool(std::string_view)>& takes,
                                     const std::function<bool(double)>& wait) {
    std::optional<Version> notTaken;  // the last version read whole that the caller did not take
    for (;;) {
        Reading r;
        const Stamp before = Stamp::of(path);
        r.version.stamp = before;
        if (!before.exists) {
            r.outcome = Reading::Outcome::Missing;
            return r;
        }
        if (static_cast<std::size_t>(before.size) > maxBytes) {
            r.outcome = Reading::Outcome::TooLarge;
            return r;
        }
        const ReadResult got = readAll(path, maxBytes, r.bytes, r.error);
        if (got == ReadResult::Failed) {
            r.outcome = Reading::Outcome::Unreadable;
            return r;
        }
        if (got == ReadResult::TooLarge) {
            // It grew past the bound while it was read.
            r.version.stamp = Stamp::of(path);
            r.outcome = Reading::Outcome::TooLarge;
            return r;
        }
        // The second stamp is taken after the bytes, so a write during the read shows up as a
        // difference. A file that vanished between stamp and read also counts as not one version;
        // the next round then finds it Missing or reads its successor.
        const bool oneVersion = got == ReadResult::Read && Stamp::of(path) == before;
        if (oneVersion) {
            r.version.hash = hashOf(r.bytes);
            if (takes(r.bytes)) {
                r.outcome = Reading::Outcome::Taken;
                return r;
            }
            if (notTaken && *notTaken == r.version) {
                r.outcome = Reading::Outcome::StoodStill;
                return r;
            }
            notTaken = r.version;
        } else {
            // Forgetting the earlier version means StoodStill needs two consistent readings in a
            // row, with a full settle interval between them.
            notTaken.reset();
        }
        // Not taken: wait for the file to stand still. Changed under the read: look again soon.
        callWaitHook();
        // With the default of 1 s the short wait is 1.0 * 0.05 = 0.05 s.
        if (!wait(oneVersion ? settleInterval() : settleInterval() * kRereadShare)) {
            r.outcome = Reading::Outcome::Stopped;
            return r;
        }
    }
}

// The stamp is compared first, which spares reading the file when it already differs. For a
// version that was missing, two absent stamps are equal and there are no bytes to hash.
bool SharedFile::isStill(const std::string& path, const Version& version) {
    const Stamp now = Stamp::of(path);
    if (!(now == version.stamp)) return false;
    if (!now.exists) return true;
    std::string bytes, error;
    // The bound is the size just seen, so a file that grows meanwhile is refused as too large and
    // reported as changed.
    if (readAll(path, static_cast<std::uint64_t>(now.size), bytes, error) != ReadResult::Read) return false;
    // The last stamp catches a write that happened while the bytes were being read and hashed.
    return hashOf(bytes) == version.hash && Stamp::of(path) == now;
}

SharedFile::Replaced SharedFile::replace(const std::string& path, std::string_view text, const Version& expected,
                                         Version& written, std::string& error) {
    AtomicFile::Guard guard;
    guard.stillCurrent = [&](const std::string& file) { return isStill(file, expected); };
    FileStatus status = AtomicFile::write(path, text, guard);
    // Tested before `status`, so a file that moved on is reported as Changed, which the caller can
    // retry, and not as Failed.
    if (guard.changed) return Replaced::Changed;
    if (!status) {
        error = status.error;
        return Replaced::Failed;
    }
    // The stamp comes from the status the guard carries, not from a new stat() of the path, which
    // could already describe another program's later write. Together with the hash of `text` it
    // can serve as `expected` for the next replace().
    written.stamp = stampFromStatus(guard.written);
    written.hash = hashOf(text);
    return Replaced::Yes;
}

double SharedFile::settleInterval() { return settleSeconds(); }

void SharedFile::setSettleInterval(double seconds) {
    static std::once_flag once;
    std::call_once(once, [] {
        registerReset("platform.SharedFile.settleInterval", [] { settleSeconds() = kDefaultSettleSeconds; });
    });
    settleSeconds() = seconds;
}

void SharedFile::setWaitHook(std::function<void()> hook) {
    // Registered before the mutex is taken, because the callback locks that same mutex.
    registerReset("platform.SharedFile.waitHook", [] {
        std::lock_guard<std::mutex> lock(waitHookMutex());
        waitHook() = nullptr;
    });
    std::lock_guard<std::mutex> lock(waitHookMutex());
    waitHook() = std::move(hook);
}

}  // namespace platform
