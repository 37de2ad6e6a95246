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

// Whether the file's state can be trusted to tell a change (see the header).
bool isTrusted(const std::string& path, const platform::FileState& state) {
    if (state.modified.tv_nsec == 0 && state.changed.tv_nsec == 0) return false;
    for (const char* suffix : kBesideSuffixes) {
        struct stat beside {};
        if (::lstat((path + suffix).c_str(), &beside) == 0) return false;
    }
    return true;
}

std::string stampText(const std::string& path, const platform::FileState& s) {
    return path + "\t" + std::to_string(s.device) + "\t" + std::to_string(s.inode) + "\t" + std::to_string(s.size) +
           "\t" + timeOf(s.modified) + "\t" + timeOf(s.changed);
}

}  // namespace

void keep(const std::string& path, const platform::FileState& asLeft) {
    auto state = platform::FileState::of(path);
    if (state != asLeft || !isTrusted(path, asLeft)) state.reset();
    // A file system whose clock moves in steps (a few milliseconds) gives a change made within
    // the step of the file's last change the same time. So the stamp is taken only once the
    // clock is a whole step past that change: any later change gets a later time.
    timespec now {};
    if (state && ::clock_gettime(CLOCK_REALTIME, &now) != 0) state.reset();
    if (state) {
        const auto age = std::chrono::seconds(now.tv_sec - state->changed.tv_sec) +
                         std::chrono::nanoseconds(now.tv_nsec - state->changed.tv_nsec);
        if (age < std::chrono::nanoseconds::zero()) {
            // Changed "later" than now: a clock set back. Such a time could come again.
            state.reset();
        } else if (age < kClockStep) {
            std::this_thread::sleep_for(kClockStep - age);
            if (platform::FileState::of(path) != state || !isTrusted(path, *state)) state.reset();
        }
    }
    if (state) {
        platform::UserDefaults::standard().setObject(stampText(path, *state), kStampKey);
    } else {
        forget();
    }
}

bool holds(const std::string& path) {
    const auto kept = platform::UserDefaults::standard().stringForKey(kStampKey);
    if (!kept) return false;
    const auto now = platform::FileState::of(path);
    return now && isTrusted(path, *now) && stampText(path, *now) == *kept;
}

void forget() {
    auto& defaults = platform::UserDefaults::standard();
    if (defaults.objectIsPresent(kStampKey)) defaults.removeObjectForKey(kStampKey);
}

}  // namespace storestamp
