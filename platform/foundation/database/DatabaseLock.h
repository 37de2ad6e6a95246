#pragma once
// The process-wide database lock. Every SQLite call of the layer runs while holding it; the
// application's shared delegate takes the same lock around a sequence of calls (a load that
// runs nested selects, a save that binds and steps), so it is recursive.
// Lock order: the model lock (a job's hold), then this lock, then any lock of a single
// structure; nothing that holds another lock of the application asks for this one. Tables
// of held statements take this lock rather than one of their own.
#include <atomic>
#include <mutex>
#include <thread>

namespace platform {

// A recursive mutex (Lockable: lock, try_lock, unlock). Re-entry by the owning thread only
// counts, without touching the underlying mutex: the layer re-enters on every bind and column
// read of a row, so that path has to be cheap.
// Invariant: `owner_` holds the id of the thread that holds `mutex_` (or no id), and only that
// thread changes `depth_`. A thread can read its own id in `owner_` only while it holds the
// mutex, since it clears `owner_` before it unlocks.
class DatabaseMutex {
public:
    void lock() {
        const std::thread::id self = std::this_thread::get_id();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return;
        }
        mutex_.lock();
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
    }
    bool try_lock() {
        const std::thread::id self = std::this_thread::get_id();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return true;
        }
        if (!mutex_.try_lock()) return false;
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
        return true;
    }
    void unlock() {
        if (--depth_ == 0) {
            owner_.store(std::thread::id(), std::memory_order_relaxed);
            mutex_.unlock();
        }
    }

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    unsigned long depth_ = 0;
};

// The one lock behind every database call. It lives for the whole process (never destroyed),
// so statements kept in statics may still finalise at exit. Inline: every column read takes it,
// and a call per read is a measurable part of a large load.
inline DatabaseMutex& databaseMutex() {
    static auto* mutex = new DatabaseMutex;
    return *mutex;
}

// Holds the database lock for its scope; released on every exit path, exceptions included.
class DatabaseLock {
public:
    DatabaseLock() : lock_(databaseMutex()) {}
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

private:
    std::lock_guard<DatabaseMutex> lock_;
};

}  // namespace platform
