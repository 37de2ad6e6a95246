#include "core/StoreStamp.h"

#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/archives/UserDefaults.h"

namespace storestamp {
namespace {

constexpr const char* kStampKey = "zendrak.Plenvio:store_stamp";
// What SQLite keeps beside a database: pages that belong to it until they are written back.
constexpr const char* kBesideSuffixes[] = {"-wal", "-journal"};
// More than the coarsest step of a file system's clock for change times.
constexpr std::chrono::milliseconds kClockStep{20};

std::string timeOf(const timespec& t) { return std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec); }

// The stamp of the file at `path` as it is now; nothing when it cannot be trusted to tell a
// change (see the header).
std::optional<std::string> stampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0) return std::nullopt;
    for (const char* suffix : kBesideSuffixes) {
        struct stat beside {};
        if (::lstat((path + suffix).c_str(), &beside) == 0) return std::nullopt;
    }
    return path + "\t" + std::to_string(st.st_dev) + "\t" + std::to_string(st.st_ino) + "\t" +
           std::to_string(st.st_size) + "\t" + timeOf(st.st_mtim) + "\t" + timeOf(st.st_ctim);
}

}  // namespace

void keep(const std::string& path) {
    auto stamp = stampOf(path);
    // A file system whose clock moves in steps (a few milliseconds) gives a change made within
    // the step of the file's last change the same time. So the stamp is taken only once the
    // clock is a whole step past that change: any later change gets a later time.
    struct stat st {};
    timespec now {};
    if (stamp && (::stat(path.c_str(), &st) != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0)) stamp.reset();
    if (stamp) {
        const auto age = std::chrono::seconds(now.tv_sec - st.st_ctim.tv_sec) +
                         std::chrono::nanoseconds(now.tv_nsec - st.st_ctim.tv_nsec);
        if (age < std::chrono::nanoseconds::zero()) {
            // Changed "later" than now: a clock set back. Such a time could come again.
            stamp.reset();
        } else if (age < kClockStep) {
            std::this_thread::sleep_for(kClockStep - age);
            if (stampOf(path) != stamp) stamp.reset();
        }
    }
    if (stamp) {
        platform::UserDefaults::standard().setObject(*stamp, kStampKey);
    } else {
        forget();
    }
}

bool holds(const std::string& path) {
    const auto kept = platform::UserDefaults::standard().stringForKey(kStampKey);
    if (!kept) return false;
    const auto now = stampOf(path);
    return now && *now == *kept;
}

void forget() {
    auto& defaults = platform::UserDefaults::standard();
    if (defaults.objectIsPresent(kStampKey)) defaults.removeObjectForKey(kStampKey);
}

}  // namespace storestamp
