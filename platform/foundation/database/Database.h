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
#include <string>
#include <string_view>

#include "platform/foundation/database/DatabaseLock.h"
#include "platform/foundation/database/HeldStatement.h"
#include "platform/foundation/database/SqlResult.h"
#include "platform/foundation/database/Statement.h"
#include "platform/foundation/database/Transaction.h"

namespace platform {

namespace detail {
struct Connection;
}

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
    // itself; closing the connection copies the whole log, so the file alone then holds
    // everything.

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
