/*
 * Runs SQLite's quick check over a database file on a thread and read-only connection of its own,
 * then hands the outcome to a callback. The constructor starts the thread; run() opens the file,
 * publishes the handle in `handle_`, runs the check and withdraws the handle before closing it.
 * `mutex_` guards that handle together with `stopped_`, so stop() can interrupt a running check or
 * cancel one that has not begun. Damage reaches the callback as text, while a check that proved
 * nothing ends as a warning in the log.
 */
#include "platform/foundation/database/PageCheck.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

#include "platform/foundation/database/DatabaseConnection.h"
#include "platform/foundation/log/Log.h"

namespace platform {
namespace {

constexpr const char* kQuickCheck = "PRAGMA quick_check(10)";
constexpr const char* kQuickCheckOK = "ok";
constexpr int kLowestNice = 19;
// ioprio_set(2): a thread's own I/O priority, the lowest level (7) of the best-effort class (2).
constexpr int kIoPriorityOfThread = 1;
constexpr int kIoPriorityLowest = (2 << 13) | 7;

// Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
// 0xff is 11, SQLITE_CORRUPT.
bool isDamage(int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; }

// This thread only: on Linux a thread has a priority of its own.
void lowerThisThreadsPriority() {
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, tid, kLowestNice);
    ::syscall(SYS_ioprio_set, kIoPriorityOfThread, tid, kIoPriorityLowest);
}

}  // namespace

namespace detail {

PageDamage pageDamageOf(sqlite3* handle) {
    PageDamage out;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(handle, kQuickCheck, -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        out.damage = sqlite3_errmsg(handle);
        out.verdict = isDamage(rc);
        return out;
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* line = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const std::string text = line != nullptr ? line : "";
        if (text == kQuickCheckOK) continue;
        // Joins lines with a separator only between them: "a" and then "b" give "a; b".
        if (!out.damage.empty()) out.damage += "; ";
        out.damage += text;
    }
    if (rc != SQLITE_DONE) {
        // The check itself failed: on a page it could not read (damage), or for a passing reason.
        if (!out.damage.empty()) out.damage += "; ";
        out.damage += sqlite3_errmsg(handle);
        out.verdict = isDamage(rc);
    }
    sqlite3_finalize(st);
    return out;
}

}  // namespace detail

PageCheck::PageCheck(std::string path, Found found) : path_(std::move(path)), found_(std::move(found)) {
    // Started in the body, when every member is built, because run() uses the path, the mutex and
    // the callback from the new thread.
    thread_ = std::thread([this] { run(); });
}

PageCheck::~PageCheck() { stop(); }

void PageCheck::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        // Interrupting under the mutex keeps the handle open meanwhile: run() must take the same
        // mutex to clear `handle_` before it closes the connection.
        if (handle_ != nullptr) sqlite3_interrupt(handle_);
    }
    wait();
}

void PageCheck::wait() {
    // After a join or detach the thread is no longer joinable, so a repeated call returns at once.
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) {
        // Asked from `found` itself (its owner let go there): the thread is at its end.
        thread_.detach();
        return;
    }
    thread_.join();
}

void PageCheck::run() {
    lowerThisThreadsPriority();
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        log::warning("the check of the store's pages could not open it: " + std::string(sqlite3_errstr(rc)));
        // SQLite can hand out a handle even when opening fails, and it has to be closed; closing
        // null does nothing.
        sqlite3_close(handle);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A stop() that came before the handle was published had nothing to interrupt, so the flag
        // is looked at here.
        if (stopped_) {
            sqlite3_close(handle);
            return;
        }
        handle_ = handle;
    }
    const detail::PageDamage found = detail::pageDamageOf(handle);
    bool stopped = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handle_ = nullptr;
        stopped = stopped_;
    }
    sqlite3_close(handle);
    if (stopped) return;
    if (!found.verdict) {
        log::warning("the check of the store's pages did not run to its end: " + found.damage);
        return;
    }
    if (found_) found_(found.damage);
}

}  // namespace platform
