#pragma once
// The check of every page of a database file (PRAGMA quick_check) while the program runs, on a
// thread and a read-only connection of its own: it takes no part in the process's database lock,
// so nothing of the program waits for it.
//
// Rules that hold:
// - It reads one snapshot of what was committed (the write-ahead log included) while the program
//   goes on writing, and writes nothing: the file stays as the program left it.
// - Its thread runs at the lowest priority (nice 19, the lowest I/O level of its class).
// - It sees all that the check at open sees: the whole file, the free pages and pages used twice
//   included (SQLite runs it as one call, which stop() cuts short).
// - stop() ends it within milliseconds at any moment (sqlite3_interrupt) and joins its thread;
//   nothing is told then. The destructor stops it.
// - `found` is called at most once, on the check's thread, with what a check that ran to its end
//   found: empty when every page passed, else SQLite's lines or the failure that said the file
//   is damaged. A check that could not run or was cut short for a passing reason (the file gone,
//   busy, out of memory, an I/O error) proves nothing either way: one line in the log, no call.
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace platform {

class PageCheck {
public:
    using Found = std::function<void(const std::string& damage)>;
    // Starts checking the file at `path` at once.
    PageCheck(std::string path, Found found);
    ~PageCheck();
    PageCheck(const PageCheck&) = delete;
    PageCheck& operator=(const PageCheck&) = delete;

    void stop();
    // Blocks until the check has ended, however it ends.
    void wait();

private:
    void run();

    std::string path_;
    Found found_;
    std::mutex mutex_;  // guards handle_ and stopped_
    sqlite3* handle_ = nullptr;
    bool stopped_ = false;
    std::thread thread_;
};

}  // namespace platform
