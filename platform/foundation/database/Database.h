#pragma once
// A SQLite connection in WAL mode, and the layer's public entry point: including this header
// brings the lock, statements, held statements and transactions.
//
// Every call takes the process-wide recursive database lock (DatabaseLock.h). Failures come
// back as SqlResult values carrying SQLite's code and the database's error text; the text of
// the last failure is also kept on the connection.
//
// Invariant: close() finalises every statement of the connection (held ones first, through
// the process's registry of holders, then any per-call statement still alive) before it
// closes the handle, so closing never fails on unfinalised statements.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/database/DatabaseLock.h"
#include "platform/foundation/database/HeldStatement.h"
#include "platform/foundation/database/SqlResult.h"
#include "platform/foundation/database/Statement.h"
#include "platform/foundation/database/Transaction.h"
#include "platform/foundation/files/FileState.h"

namespace platform {

namespace detail {
struct Connection;
}

// The database file and the write-ahead log beside it (none when there is no log), as they
// stat.
struct StoreFiles {
    FileState file;
    std::optional<FileState> log;

    // Both as they stat now; nothing when the file cannot be stat'ed.
    static std::optional<StoreFiles> of(const std::string& path);
    // The same file, and a log with no write between the two (both empty or missing, or alike
    // but for the change time, which SQLite moves as a root process opens the log).
    bool operator==(const StoreFiles& o) const;
};

class Database {
public:
    enum class OpenMode {
        ReadWriteCreate,  // the classic open: read and write, create the file when missing
        ReadOnly,
        // Read-only for a file nobody may change (in a folder that cannot be written): no
        // locks and no shared-memory file, which such a folder could not hold.
        Immutable,
    };

    Database();
    ~Database();  // closes
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (closing any earlier connection first) and switches to WAL mode. On failure the
    // handle is closed and dropped and the result carries the error text.
    SqlResult open(const std::string& path, OpenMode mode = OpenMode::ReadWriteCreate);
    // open(), for a file and log the caller found as `asFound` before (a connection that checked
    // them and closed, a stamp that held): unless the open finds them so, another program wrote
    // them in between, and the connection does not vouch for the file (filesAsLastWritten).
    SqlResult open(const std::string& path, OpenMode mode, const std::optional<StoreFiles>& asFound);
    bool isOpen() const;
    const std::string& path() const { return path_; }
    // Finalises every statement of the connection, then closes it. Closing a closed database
    // succeeds.
    SqlResult close();

    // Runs plain SQL (schema, pragmas; several statements allowed), no bound values.
    SqlResult exec(std::string_view sql);
    // Prepares the whole text with prepare v2. On failure the statement is empty and its
    // prepareResult() carries the error text.
    Statement prepare(std::string_view sql);

    SqlResult begin();
    // COMMIT; after refuseWrites(), a rollback and SQLITE_READONLY.
    SqlResult commit();
    // Leaves the work set for the next statement (setBeforeNextStatement) to the statement
    // after it.
    SqlResult rollback();
    bool inTransaction() const;

    // ---- waiting for another connection's lock (BusyWait.h) ----
    // How long one statement waits for a lock that another connection holds before it fails
    // as busy (5 s from open), and for how long after such a failure statements fail at once
    // instead of waiting again (none from open). A wait past 1.5 s is said in the log.
    void setBusyWait(double seconds, double coolOffSeconds = 0);

    // ---- the write-ahead log ----
    // A commit that leaves the log past its size (PRAGMA wal_autocheckpoint, read at open) has
    // it copied into the file once the main loop is idle (IdleWork.h), not inside the commit
    // itself. While the loop does not idle (a job holds the model, the loop is kept busy), the
    // log has a ceiling of a few times that size: a commit that leaves it past the ceiling
    // copies it at once, as SQLite's own checkpoint does, and the next writer starts the log
    // anew. A log grown past the ceiling (one large transaction) is cut back to it when it
    // starts anew (PRAGMA journal_size_limit). A write that fails for room (a full disk) leaves
    // what it wrote in the log, taking the disk's last room: once its transaction has ended the
    // log is copied and cut to nothing, so that the room goes back at once (when no other
    // connection still reads the log; else at the end of a later write). Closing the connection
    // copies the whole log, so the file alone then holds everything.

    // Copies the whole log into the file and cuts it to nothing, giving its room on the disk
    // back (what a transaction that did not commit left in it too). Outside a transaction only;
    // waits for readers of other connections as a statement waits for a lock, and fails as
    // busy when they keep it.
    SqlResult emptyLog();

    // ---- writes held back, and commits that do not wait for the disk ----
    // `work` runs once, before the connection's next statement starts (a step or an exec),
    // so that whatever runs next finds it done: a writer that holds writes back sets it.
    // Closing the connection runs it first.
    // It replaces work set earlier and not run yet.
    void setBeforeNextStatement(std::function<void()> work);
    // Runs the work set for the next statement now (nothing when none is set).
    void runBeforeNextStatement();
    // While on (calls nest), commits do not wait for the disk (WAL with synchronous NORMAL)
    // and start no checkpoint: the database stays consistent and an application crash loses
    // nothing, but after a power loss or a crash of the system the commits since the log
    // last reached the disk may be missing, never half there. A commit that changed rows
    // then owes a sync, which syncLog() pays. Inside a transaction the level cannot change:
    // nothing is deferred but the checkpoint.
    SqlResult deferSyncs(bool deferred);
    bool isSyncOwed() const;
    // When a sync is owed: brings the write-ahead log (every commit so far) to the disk, then
    // copies it into the database file as far as no reader needs it.
    SqlResult syncLog();

    // ---- damage ----
    // Calls `handler` with every failure of this connection that says the file is damaged
    // (SqlResult::isDamage: a read, a write, a commit, a prepare), on the thread that met it,
    // under the database lock; not while the handler itself runs. Set after the open; a new
    // open drops it (the open's own failures go to its caller).
    void setDamageHandler(std::function<void(const SqlResult&)> handler);
    // From now on the connection writes nothing (PRAGMA query_only): each write fails as the
    // store's refusal (read-only), and a transaction open now never commits what it wrote
    // before (its commit rolls it back and fails so). Work held for the next statement stays
    // held, for that one.
    SqlResult refuseWrites();
    // Checks every page of the file (PRAGMA quick_check): empty when every page passed, else what
    // was found, or the failure that kept the check from its end.
    std::string pageDamage();

    // ---- the file as this connection left it ----
    // How the database file and its log stat right after this connection's last own write of
    // each: the open; for the log each write transaction (from its first statement that may
    // write to its end, commit or rollback), for the file each checkpoint of the log (those a
    // commit starts included); the close (the last checkpoint, which removes the log). A
    // read-only connection writes nothing, so for it both as its open found them. Each own
    // write first finds what it writes as the one before left it: the log before a write
    // transaction, both before a checkpoint and the close; and no commit of another connection
    // since the open (PRAGMA data_version). Nothing once one did not (another program wrote the
    // file or its log, or committed to it, in between), for an immutable connection, or when
    // the file cannot be stat'ed. After close() it still answers for the connection just closed.
    std::optional<StoreFiles> filesAsLastWritten() const;

    // Rows changed by the last INSERT, UPDATE or DELETE.
    std::int64_t changes() const;
    // The error text of the last failure on this database ("" when none yet).
    std::string lastErrorMessage() const;
    int lastErrorCode() const;

private:
    friend class HeldStatement;

    // exec() without running the work held for the next statement.
    SqlResult execNow(std::string_view sql);

    std::shared_ptr<detail::Connection> connection_;
    std::string path_;
};

}  // namespace platform
