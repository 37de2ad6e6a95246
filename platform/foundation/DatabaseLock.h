#pragma once
// The process-wide database lock. Every SQLite call of the layer runs while holding it; the
// application's shared delegate takes the same lock around a sequence of calls (a load that
// runs nested selects, a save that binds and steps), so it is recursive.
#include <mutex>

namespace platform {

// The one recursive mutex behind every database call. It lives for the whole process (never
// destroyed), so statements kept in statics may still finalise at exit.
std::recursive_mutex& databaseMutex();

// Holds the database lock for its scope; released on every exit path, exceptions included.
class DatabaseLock {
public:
    DatabaseLock() : lock_(databaseMutex()) {}
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

private:
    std::lock_guard<std::recursive_mutex> lock_;
};

}  // namespace platform
