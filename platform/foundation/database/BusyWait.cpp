/*
 * Lets a statement that meets a locked database file wait in short sleeps instead of failing at
 * once. SQLite calls the handler again after each nonzero return, and the BusyWait record carries
 * the start time, the notice flag and the cool-off between calls. A wait that lasts long enough is
 * logged once, with the lock's holder looked up in /proc/locks by device and inode.
 */
#include "platform/foundation/database/BusyWait.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/log/Log.h"

namespace platform::detail {
namespace {

// The longest single sleep of a wait: short enough that a lock freed meanwhile is taken soon.
constexpr double kLongestPoll = 0.05;
// In write-ahead mode SQLite takes its locks on this index file, so the database file's inode
// alone would miss them.
constexpr const char* kShmSuffix = "-shm";

double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Empty when the process has ended meanwhile; lockHolderOf then gives the number alone.
std::string commandOf(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// "08:02:1234567" as /proc/locks writes a file's device and inode.
std::string lockFileKey(const struct stat& st) {
    char key[64];
    std::snprintf(key, sizeof key, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long>(st.st_ino));
    return key;
}

void sayWaiting(const BusyWait& w, double waited) {
    const std::string holder = lockHolderOf(w.path);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", waited);
    log::warning("waiting for the database file " + w.path + " (" + seconds + " s so far): " +
                 (holder.empty() ? std::string("another program is writing it")
                                 : "another program (" + holder + ") is writing it"));
}

}  // namespace

int BusyWait::handle(void* self, int count) {
    auto& w = *static_cast<BusyWait*>(self);
    const double now = steadyNow();
    // SQLite counts from 0 for each new wait, so only here is the cool-off checked and the state
    // reset.
    if (count == 0) {
        if (now < w.coolOffUntil) return 0;
        w.started = now;
        w.noticed = false;
    }
    const double waited = now - w.started;
    // Tested before the notice and the sleep: a limit of 0 gives up on the first call.
    if (waited >= w.limit) {
        w.coolOffUntil = now + w.coolOff;
        if (w.noticed) log::warning("stopped waiting for the database file " + w.path + "; it is still in use");
        return 0;
    }
    if (!w.noticed && waited >= w.noticeAfter) {
        w.noticed = true;
        sayWaiting(w, waited);
    }
    // 1, 2, 4 ... ms up to the longest poll, never past the limit.
    const double step = std::min({0.001 * (1 << std::min(count, 6)), kLongestPoll, w.limit - waited});
    // Count 3 sleeps 8 ms; count 6 would give 64 ms and is cut to 50. With 4.98 s of a 5 s limit
    // gone, 20 ms remain.
    std::this_thread::sleep_for(std::chrono::duration<double>(step));
    return 1;
}

std::string lockHolderOf(const std::string& databasePath) {
    std::vector<std::string> keys;
    for (const std::string& file : {databasePath, databasePath + kShmSuffix}) {
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0) keys.push_back(lockFileKey(st));
    }
    if (keys.empty()) return {};
    std::ifstream locks("/proc/locks");
    const long self = static_cast<long>(::getpid());
    for (std::string line; std::getline(locks, line);) {
        // "1: POSIX  ADVISORY  WRITE 4711 08:02:1234567 120 120"; a waiter's line has "->".
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, file;
        long pid = 0;
        if (!(fields >> number >> kind) || kind == "->") continue;
        if (!(fields >> advisory >> mode >> pid >> file)) continue;
        // Locks owned by an open file description are listed with pid -1, which names no process.
        if (pid <= 0 || pid == self || std::find(keys.begin(), keys.end(), file) == keys.end()) continue;
        const std::string name = commandOf(pid);
        return (name.empty() ? std::string("process ") : name + ", process ") + std::to_string(pid);
    }
    return {};
}

}  // namespace platform::detail
