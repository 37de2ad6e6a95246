#include "platform/foundation/database/Database.h"

#include <climits>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/database/DatabaseConnection.h"
#include "platform/foundation/runtime/IdleWork.h"
#include "platform/foundation/runtime/RunLoop.h"

namespace platform {
namespace {

constexpr const char* kNotOpen = "database is not open";
constexpr const char* kWritesRefused = "the database is not written any more";
constexpr const char* kDataVersion = "PRAGMA data_version";
constexpr const char* kLogSuffix = "-wal";
// The log's ceiling, in times the size past which a commit asks for the idle checkpoint.
constexpr int kLogCeilingTimes = 4;
// A frame of the log: a page and its header; the log begins with a header of its own.
constexpr sqlite3_int64 kFrameHeaderBytes = 24, kLogHeaderBytes = 32;
// Every call on a connection runs under the process-wide database lock (DatabaseLock.h), so
// SQLite's own per-connection mutex, taken again on every column read, would only repeat it.
constexpr int kNoMutex = SQLITE_OPEN_NOMUTEX;

// A file path as an SQLite URI with the immutable flag: the characters a URI gives a meaning
// ('%', '?', '#') are escaped, so the path opens exactly that file.
std::string immutableURI(const std::string& path) {
    // An absolute path gets the empty authority, so one that starts with "//" stays a path.
    std::string uri = path.starts_with('/') ? "file://" : "file:";
    for (char c : path) {
        switch (c) {
            case '%': uri += "%25"; break;
            case '?': uri += "%3F"; break;
            case '#': uri += "%23"; break;
            default: uri += c; break;
        }
    }
    return uri + "?immutable=1";
}

// SQLite keeps count of its memory under a global mutex taken on every allocation (a row
// write makes several); nothing here asks for the count, so it is turned off before the
// library starts. Once the library runs the call is refused and changes nothing.
void stopMemoryCount() {
    static const bool done = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)done;
}

// Copies the write-ahead log into the database file: as far as no reader needs it (passive),
// or, with `mode` truncate, all of it, waiting for readers, and then cuts the log to nothing.
// Every checkpoint this layer starts goes through here.
int checkpointLog(detail::Connection& c, int mode = SQLITE_CHECKPOINT_PASSIVE) {
    c.checkpointAsked = false;
    int rc = SQLITE_OK;
    // A checkpoint writes the file itself: one of the connection's own writes of it.
    c.writeFileAsOwn([&] { rc = sqlite3_wal_checkpoint_v2(c.handle, "main", mode, nullptr, nullptr); });
    return rc;
}

// After each commit, with the log's size in pages (SQLite's write-ahead log hook, in place of
// its own, which checkpoints inside the commit that passed the size). A log past the size is
// copied into the file once the main loop is idle: the commit (an autosave of every row) does
// not wait for it. While syncs are deferred no checkpoint is asked for (syncLog's follows).
// Past the ceiling the commit copies it at once, deferred syncs or not: the idle moment may not
// come while a job holds the model or the loop is kept busy, and the log would only grow.
// Closing the connection copies the whole log in any case, so the file alone holds everything.
int onCommit(void* connection, sqlite3*, const char*, int pages) {
    auto& c = *static_cast<detail::Connection*>(connection);
    if (c.autoCheckpoint <= 0 || pages < c.autoCheckpoint) return SQLITE_OK;
    if (pages >= c.autoCheckpoint * kLogCeilingTimes) {
        // Busy or locked: a reader needs the log still; the next commit past the ceiling tries again.
        if (const int rc = checkpointLog(c); rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) c.fail(rc);
        return SQLITE_OK;
    }
    if (c.deferDepth > 0 || c.checkpointAsked) return SQLITE_OK;
    c.checkpointAsked = true;
    std::weak_ptr<detail::Connection> weak = c.weak_from_this();
    dispatchMain([weak] {
        doWhenIdle("database.checkpoint", [weak] {
            DatabaseLock lock;
            auto held = weak.lock();
            if (!held || held->handle == nullptr || !held->checkpointAsked) return;
            // Inside a transaction the commit that ends it asks again.
            if (sqlite3_get_autocommit(held->handle) == 0) {
                held->checkpointAsked = false;
                return;
            }
            if (const int rc = checkpointLog(*held); rc != SQLITE_OK && rc != SQLITE_BUSY) held->fail(rc);
        });
    });
    return SQLITE_OK;
}

// PRAGMA data_version now; nothing when it cannot be read.
std::optional<sqlite3_int64> dataVersionOf(sqlite3* handle) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, kDataVersion, -1, &st, nullptr) != SQLITE_OK) return std::nullopt;
    std::optional<sqlite3_int64> version;
    if (sqlite3_step(st) == SQLITE_ROW) version = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return version;
}

// Whether a statement of the connection that writes is under way (stepped and not yet done).
bool writeUnderWay(sqlite3* handle) {
    for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s != nullptr; s = sqlite3_next_stmt(handle, s)) {
        if (sqlite3_stmt_busy(s) && !sqlite3_stmt_readonly(s)) return true;
    }
    return false;
}

bool readUnderWay(sqlite3* handle) {
    for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s != nullptr; s = sqlite3_next_stmt(handle, s)) {
        if (sqlite3_stmt_busy(s)) return true;
    }
    return false;
}

}  // namespace

std::optional<StoreFiles> StoreFiles::of(const std::string& path) {
    const std::optional<FileState> file = FileState::of(path);
    if (!file) return std::nullopt;
    return StoreFiles{*file, FileState::of(path + kLogSuffix)};
}

bool StoreFiles::operator==(const StoreFiles& o) const { return file == o.file && detail::sameLog(log, o.log); }

bool detail::sameLog(const std::optional<FileState>& a, const std::optional<FileState>& b) {
    // No log and an empty one hold nothing alike (SQLite makes the file empty at a first read).
    const bool aEmpty = !a || a->size == 0, bEmpty = !b || b->size == 0;
    if (aEmpty || bEmpty) return aEmpty && bEmpty;
    return a->device == b->device && a->inode == b->inode && a->size == b->size &&
           a->modified.tv_sec == b->modified.tv_sec && a->modified.tv_nsec == b->modified.tv_nsec;
}

bool detail::Connection::othersCommitted() {
    const std::optional<sqlite3_int64> now = dataVersionOf(handle);
    return !now || now != dataVersionAtOpen;
}

void detail::Connection::endOwnWrite() {
    if (!logWriteOpen || handle == nullptr || sqlite3_get_autocommit(handle) == 0 || writeUnderWay(handle)) return;
    logWriteOpen = false;
    logAsWritten = FileState::of(log);
    takeOwnFailure();
    giveLogRoomBack();
}

void detail::Connection::giveLogRoomBack() {
    if (!logRoomOwed || handle == nullptr || logWriteOpen || readUnderWay(handle)) return;
    const BusyWait waits = busy;
    busy.limit = 0;
    busy.coolOff = 0;
    const int rc = checkpointLog(*this, SQLITE_CHECKPOINT_TRUNCATE);
    busy = waits;
    if (rc == SQLITE_OK) logRoomOwed = false;
}

void detail::Connection::takeOwnFailure() {
    if (!ownWriteFailed || handle == nullptr || logWriteOpen || readUnderWay(handle)) return;
    ownWriteFailed = false;
    if (!fileWrittenElsewhere) dataVersionAtOpen = dataVersionOf(handle);
}

namespace {

// The statements of `sql` one after the other, each stepped to its end (rows are passed over),
// as sqlite3_exec runs them; the first failure ends the run. Each statement that may write is
// one of the connection's own writes of the log.
SqlResult execEach(detail::Connection& c, std::string_view sql) {
    const char* at = sql.data();
    const char* const end = at + sql.size();
    while (at < end) {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        if (const int rc = sqlite3_prepare_v2(c.handle, at, static_cast<int>(end - at), &st, &tail); rc != SQLITE_OK)
            return c.fail(rc);
        at = tail != nullptr ? tail : end;
        if (st == nullptr) continue;  // blanks or a comment
        if (!sqlite3_stmt_readonly(st)) c.beginOwnWrite();
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW) rc = sqlite3_step(st);
        // The failure is read before the statement goes: the handle's error state is the step's.
        SqlResult result = rc == SQLITE_DONE ? SqlResult::success() : c.fail(rc);
        sqlite3_finalize(st);
        c.endOwnWrite();
        if (!result) return result;
    }
    return SqlResult::success();
}

}  // namespace

Database::Database() : connection_(std::make_shared<detail::Connection>()) {}

Database::~Database() { close(); }

bool Database::isOpen() const {
    DatabaseLock lock;
    return connection_->handle != nullptr;
}

SqlResult Database::open(const std::string& path, OpenMode mode) {
    DatabaseLock lock;
    close();
    // A fresh connection record: statements of the old one keep seeing it closed.
    connection_ = std::make_shared<detail::Connection>();
    path_ = path;
    if (path.find('\0') != std::string::npos) {
        return connection_->fail(SQLITE_CANTOPEN, "invalid database path");
    }

    stopMemoryCount();
    sqlite3* handle = nullptr;
    int rc = SQLITE_OK;
    switch (mode) {
        case OpenMode::ReadOnly: rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY | kNoMutex, nullptr); break;
        case OpenMode::Immutable:
            rc = sqlite3_open_v2(immutableURI(path).c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | kNoMutex,
                                 nullptr);
            break;
        default:
            rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kNoMutex, nullptr);
            break;
    }
    connection_->handle = handle;
    if (rc != SQLITE_OK) {
        SqlResult failed = connection_->fail(rc);
        sqlite3_close(handle);  // accepts null
        connection_->handle = nullptr;
        return failed;
    }
    // Other connections to the same file (a second reader, a sync tool) may hold a lock.
    connection_->busy.path = path;
    sqlite3_busy_handler(handle, &detail::BusyWait::handle, &connection_->busy);

    // Switching to WAL is also the first read of the file, so a file that is not a database
    // fails here. A read-only connection cannot switch modes; it only has to read the schema.
    SqlResult checked = mode != OpenMode::ReadWriteCreate ? exec("PRAGMA schema_version") : exec("PRAGMA journal_mode=WAL");
    if (!checked) {
        sqlite3_close(handle);
        connection_->handle = nullptr;
        return checked;
    }
    // What deferSyncs() goes back to.
    Statement level = prepare("PRAGMA synchronous");
    if (level.step().isRow()) connection_->syncLevel = static_cast<int>(level.columnInt64(0));
    Statement pages = prepare("PRAGMA wal_autocheckpoint");
    if (pages.step().isRow()) connection_->autoCheckpoint = static_cast<int>(pages.columnInt64(0));
    if (mode == OpenMode::ReadWriteCreate) {
        // In place of SQLite's own checkpoint inside a commit (onCommit asks for it at idle).
        sqlite3_wal_hook(handle, onCommit, connection_.get());
        // A log that one large transaction grew past the ceiling is cut back to it once the
        // log starts anew.
        Statement pageSize = prepare("PRAGMA page_size");
        if (connection_->autoCheckpoint > 0 && pageSize.step().isRow()) {
            const sqlite3_int64 ceiling = kLogHeaderBytes + sqlite3_int64{connection_->autoCheckpoint} *
                                                                kLogCeilingTimes *
                                                                (pageSize.columnInt64(0) + kFrameHeaderBytes);
            exec("PRAGMA journal_size_limit=" + std::to_string(ceiling));
        }
    }
    // An immutable file is read with no locks, so nobody else's commit would show.
    if (mode != OpenMode::Immutable) {
        connection_->file = path;
        connection_->log = path + kLogSuffix;
        connection_->fileAsWritten = FileState::of(path);
        connection_->logAsWritten = FileState::of(connection_->log);
        connection_->dataVersionAtOpen = dataVersionOf(handle);
    }
    return SqlResult::success();
}

SqlResult Database::open(const std::string& path, OpenMode mode, const std::optional<StoreFiles>& asFound) {
    DatabaseLock lock;
    // As found before SQLite touches them: opening makes a log where there is none.
    const std::optional<StoreFiles> found = StoreFiles::of(path);
    SqlResult opened = open(path, mode);
    // Written after the caller found them so: not by this connection.
    if (opened && found != asFound) connection_->fileWrittenElsewhere = true;
    return opened;
}

SqlResult Database::close() {
    DatabaseLock lock;
    sqlite3* handle = connection_->handle;
    if (handle == nullptr) return SqlResult::success();
    // Work owed before the next statement (row deletes held for the end of an edit) is part
    // of what the connection has written: closing without it would lose it.
    connection_->runBeforeNextStatement();
    HeldStatement::releaseOn(connection_.get());
    // Per-call statements still alive: finalise them here; their owners see the connection
    // closed and forget the handle.
    while (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr)) sqlite3_finalize(s);
    // The last connection's close checkpoints the log into the file.
    int rc = SQLITE_OK;
    connection_->writeFileAsOwn([&] {
        rc = sqlite3_close(handle);
        if (rc == SQLITE_OK) connection_->handle = nullptr;
    });
    if (rc != SQLITE_OK) {
        SqlResult failed = connection_->fail(rc);
        sqlite3_close_v2(handle);  // let SQLite release it when it can
        connection_->handle = nullptr;
        return failed;
    }
    connection_->handle = nullptr;
    return SqlResult::success();
}

SqlResult Database::exec(std::string_view sql) {
    DatabaseLock lock;
    if (connection_->handle != nullptr) connection_->runBeforeNextStatement();
    return execNow(sql);
}

SqlResult Database::execNow(std::string_view sql) {
    DatabaseLock lock;
    if (connection_->handle == nullptr) return connection_->fail(SQLITE_MISUSE, kNotOpen);
    if (sql.size() > static_cast<std::size_t>(INT_MAX)) return connection_->fail(SQLITE_TOOBIG, "statement text too long");
    return execEach(*connection_, sql);
}

Statement Database::prepare(std::string_view sql) {
    DatabaseLock lock;
    Statement statement(connection_, std::string(sql));
    sqlite3* handle = connection_->handle;
    if (handle == nullptr) {
        statement.prepareResult_ = connection_->fail(SQLITE_MISUSE, kNotOpen);
        return statement;
    }
    if (sql.size() > static_cast<std::size_t>(INT_MAX)) {
        statement.prepareResult_ = connection_->fail(SQLITE_TOOBIG, "statement text too long");
        return statement;
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        statement.prepareResult_ = connection_->fail(rc);
        return statement;
    }
    if (stmt == nullptr) {  // only blanks or comments
        statement.prepareResult_ = connection_->fail(SQLITE_ERROR, "no SQL statement in text");
        return statement;
    }
    statement.stmt_ = stmt;
    statement.prepareResult_ = SqlResult::success();
    return statement;
}

void Database::setBusyWait(double seconds, double coolOffSeconds) {
    DatabaseLock lock;
    connection_->busy.limit = seconds;
    connection_->busy.coolOff = coolOffSeconds;
    connection_->busy.coolOffUntil = 0;
}

void Database::setBeforeNextStatement(std::function<void()> work) {
    DatabaseLock lock;
    connection_->beforeNextStatement = std::move(work);
}

void Database::runBeforeNextStatement() {
    DatabaseLock lock;
    connection_->runBeforeNextStatement();
}

SqlResult Database::deferSyncs(bool deferred) {
    DatabaseLock lock;
    detail::Connection& c = *connection_;
    if (c.handle == nullptr) return c.fail(SQLITE_MISUSE, kNotOpen);
    if (deferred) {
        if (c.deferDepth++ > 0) return SqlResult::success();
        c.changesWhenDeferred = sqlite3_total_changes64(c.handle);
        // Nothing to defer: already NORMAL or OFF, or inside a transaction, whose commit
        // keeps the level it was opened with.
        if (c.syncLevel <= 1 || sqlite3_get_autocommit(c.handle) == 0) return SqlResult::success();
        return exec("PRAGMA synchronous=NORMAL");
    }
    if (c.deferDepth == 0 || --c.deferDepth > 0) return SqlResult::success();
    if (sqlite3_total_changes64(c.handle) != c.changesWhenDeferred) c.syncOwed = true;
    if (c.syncLevel <= 1 || sqlite3_get_autocommit(c.handle) == 0) return SqlResult::success();
    return exec("PRAGMA synchronous=" + std::to_string(c.syncLevel));
}

bool Database::isSyncOwed() const {
    DatabaseLock lock;
    return connection_->syncOwed;
}

SqlResult Database::syncLog() {
    DatabaseLock lock;
    detail::Connection& c = *connection_;
    if (c.handle == nullptr || !c.syncOwed) return SqlResult::success();
    // The log file itself: syncing it makes every commit in it durable, as the commit of a
    // transaction at the full level would have.
    sqlite3_file* log = nullptr;
    int rc = sqlite3_file_control(c.handle, "main", SQLITE_FCNTL_JOURNAL_POINTER, static_cast<void*>(&log));
    if (rc == SQLITE_OK && log != nullptr && log->pMethods != nullptr) rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK) return c.fail(rc);
    c.syncOwed = false;
    // The checkpoints the deferred commits did not start: the log is copied into the file
    // as far as no reader needs it (a checkpoint syncs the log first, so no log is open
    // above leaves nothing to sync either).
    rc = checkpointLog(c);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) return c.fail(rc);
    return SqlResult::success();
}

void Database::setDamageHandler(std::function<void(const SqlResult&)> handler) {
    DatabaseLock lock;
    connection_->onDamage = std::move(handler);
}

SqlResult Database::refuseWrites() {
    DatabaseLock lock;
    connection_->writesRefused = true;
    return execNow("PRAGMA query_only=1");
}

std::string Database::pageDamage() {
    DatabaseLock lock;
    if (connection_->handle == nullptr) return kNotOpen;
    connection_->runBeforeNextStatement();
    return detail::pageDamageOf(connection_->handle).damage;
}

SqlResult Database::emptyLog() {
    DatabaseLock lock;
    detail::Connection& c = *connection_;
    if (c.handle == nullptr) return c.fail(SQLITE_MISUSE, kNotOpen);
    if (const int rc = checkpointLog(c, SQLITE_CHECKPOINT_TRUNCATE); rc != SQLITE_OK) return c.fail(rc);
    return SqlResult::success();
}

std::optional<StoreFiles> Database::filesAsLastWritten() const {
    DatabaseLock lock;
    if (connection_->fileWrittenElsewhere || !connection_->fileAsWritten) return std::nullopt;
    return StoreFiles{*connection_->fileAsWritten, connection_->logAsWritten};
}

SqlResult Database::begin() { return exec("BEGIN"); }
SqlResult Database::commit() {
    DatabaseLock lock;
    if (connection_->writesRefused && inTransaction()) {
        // Whatever it wrote before writes were refused stays out of the file.
        execNow("ROLLBACK");
        return connection_->fail(SQLITE_READONLY, kWritesRefused);
    }
    return exec("COMMIT");
}
// Work held for the next statement stays for the one after: run first, it would be rolled
// back with the rest and lost.
SqlResult Database::rollback() { return execNow("ROLLBACK"); }

bool Database::inTransaction() const {
    DatabaseLock lock;
    return connection_->handle != nullptr && sqlite3_get_autocommit(connection_->handle) == 0;
}

std::int64_t Database::changes() const {
    DatabaseLock lock;
    return connection_->handle ? sqlite3_changes64(connection_->handle) : 0;
}

std::string Database::lastErrorMessage() const {
    DatabaseLock lock;
    return connection_->lastError;
}

int Database::lastErrorCode() const {
    DatabaseLock lock;
    return connection_->lastErrorCode;
}

}  // namespace platform
