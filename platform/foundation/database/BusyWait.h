#pragma once
// Internal to the database layer: how a connection waits for a lock that another connection
// holds (another program writing the same file: a sync tool, a backup, a database browser).
//
// Rules:
// - A statement that finds the file locked polls for at most `limit` seconds, then fails as
//   busy; the caller keeps what it could not write and tries again later.
// - After such a give-up, statements fail at once for `coolOff` seconds rather than each
//   waiting again, so a run of writes that finds the file locked costs one wait, not one per
//   write.
// - A wait that lasts `noticeAfter` seconds is said once in the log, naming the program that
//   holds the file when the system tells (/proc/locks; the lock files themselves are never
//   opened here: closing a descriptor of a file drops every lock this process holds on it).
// Touched only under the database lock (the busy handler runs inside a call that holds it).
#include <string>

namespace platform::detail {

struct BusyWait {
    double limit = 5.0;
    double coolOff = 0.0;
    double noticeAfter = 1.5;
    std::string path;  // the database file, for the notice

    // The wait under way: when it began (steady seconds) and whether it was said.
    double started = 0;
    bool noticed = false;
    // Until when statements give up at once (steady seconds).
    double coolOffUntil = 0;

    // sqlite3_busy_handler's callback; `self` is the BusyWait. Nonzero: try again.
    static int handle(void* self, int count);
};

// Who holds a lock on the file or its write-ahead index ("sqlite3, process 4711"), as far as
// /proc/locks tells; empty when it does not (a lock of this process, or no such file).
std::string lockHolderOf(const std::string& databasePath);

}  // namespace platform::detail
