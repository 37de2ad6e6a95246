#pragma once
// Internal to the database layer: the state one open() creates, shared by the Database and
// every Statement prepared on it. Statements keep it alive, so after close() they can still
// see that their handle is gone. A new open() makes a new Connection; a closed one is never
// reopened. Touch only while holding the database lock.
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/database/BusyWait.h"
#include "platform/foundation/database/SqlResult.h"
#include "platform/foundation/files/FileState.h"

namespace platform::detail {

// Whether two states of the write-ahead log show no write in between: both hold nothing (no
// log, or an empty one), or all but the change time are equal. SQLite gives the log its
// database's owner again each time a connection of a root process opens it, which moves the
// change time without writing a byte; a write moves the modification time.
bool sameLog(const std::optional<FileState>& a, const std::optional<FileState>& b);

struct Connection : std::enable_shared_from_this<Connection> {
    sqlite3* handle = nullptr;  // null once closed (or when the open failed)
    int lastErrorCode = SQLITE_OK;
    std::string lastError;
    // Runs before the next statement (Database::setBeforeNextStatement); taken out first.
    std::function<void()> beforeNextStatement;
    // The synchronous level the connection opened with, and whether a commit made with
    // deferred syncs may not be on the disk yet.
    int syncLevel = 2;
    bool syncOwed = false;
    // The log's size in pages past which a commit asks for a checkpoint (0: none), and whether
    // one is asked for and not done yet (Database.cpp, onCommit).
    int autoCheckpoint = 1000;
    bool checkpointAsked = false;
    // Changes counted when syncs were deferred, and the depth of deferSyncs(true).
    sqlite3_int64 changesWhenDeferred = 0;
    int deferDepth = 0;
    // How a statement waits for a lock another connection holds (BusyWait.h).
    BusyWait busy;
    // The database file (empty for a connection that answers for none) and its write-ahead
    // log, how each stated right after this connection's last own write of it
    // (Database::filesAsLastWritten), and PRAGMA data_version as the open read it (or as it
    // stood after an own write that failed, see takeOwnFailure); `fileWrittenElsewhere` once
    // another write was found before one of them.
    std::string file, log;
    std::optional<FileState> fileAsWritten, logAsWritten;
    std::optional<sqlite3_int64> dataVersionAtOpen;
    bool fileWrittenElsewhere = false;
    // From the check before an own write of the log (a statement that may write) until the
    // transaction that wrote ends.
    bool logWriteOpen = false;
    // An own write failed as a disk fails (full, an I/O error): SQLite then drops its page
    // cache as the transaction ends, which moves PRAGMA data_version as another connection's
    // commit would.
    bool ownWriteFailed = false;
    // An own write failed for room (SQLITE_FULL): the log keeps what it wrote, as much as the
    // disk took, until a checkpoint that cuts it is done (giveLogRoomBack).
    bool logRoomOwed = false;
    // Database::refuseWrites was called: nothing is written or committed from then on.
    bool writesRefused = false;
    // Told of every failure that says the file is damaged (Database::setDamageHandler).
    std::function<void(const SqlResult&)> onDamage;
    bool inDamageHandler = false;

    // Runs `write`, which may write the database file itself (a checkpoint of the log, the
    // close), as one of this connection's own writes of the file: the file and the log must
    // still stat as the last own writes of each left them, and no other connection may have
    // committed (its commit sits in the log, which this write copies into the file), else the
    // connection vouches for the file no more; afterwards both states are kept as this write
    // left them. A commit writes only the log, so every write of the file itself runs through
    // here. A write that closes the handle clears `handle`.
    template <class Write>
    void writeFileAsOwn(Write&& write) {
        if (file.empty()) {
            write();
            return;
        }
        // Run from a commit's hook: that commit's own write of the log has ended. One still under
        // way (a transaction open) has the log as it writes it.
        endOwnWrite();
        const bool logAsLeft = logWriteOpen || sameLog(FileState::of(log), logAsWritten);
        if (FileState::of(file) != fileAsWritten || !logAsLeft) fileWrittenElsewhere = true;
        takeOwnFailure();
        if (othersCommitted()) fileWrittenElsewhere = true;
        write();
        // A checkpoint copies the log as it finds it: a commit made meanwhile is in the file too.
        if (handle != nullptr && othersCommitted()) fileWrittenElsewhere = true;
        fileAsWritten = FileState::of(file);
        if (!logWriteOpen) logAsWritten = FileState::of(log);
    }
    // Whether another connection (of this process or another) committed to the file since the
    // open: PRAGMA data_version moves for those commits only. A failed read counts as one.
    bool othersCommitted();

    // Before a statement that may write the log: unless an own write is under way already, the
    // log must still stat as the last own write left it (else another program wrote it).
    void beginOwnWrite() {
        if (file.empty() || logWriteOpen) return;
        if (!sameLog(FileState::of(log), logAsWritten)) fileWrittenElsewhere = true;
        logWriteOpen = true;
    }
    // After a statement: once no transaction is open and no statement that writes is under
    // way, the own write of the log has ended, and the log's state is kept as it left it.
    void endOwnWrite();
    // After an own write failed as a disk fails, once no statement of the connection reads any
    // more (SQLite has dropped its cache by then): PRAGMA data_version as it stands now is the
    // count the connection compares with. Nobody else committed meanwhile: the write held the
    // log's write lock, and a commit elsewhere before it or since would have changed the log,
    // which was checked.
    void takeOwnFailure();
    // Once an own write that failed for room has ended and no statement of the connection reads
    // any more: the log is copied and cut to nothing, so that its room goes back at once, for
    // every write after it (the settings, other files) and not only at the close. Readers of
    // other connections are not waited for: while one keeps the log, the end of each own write
    // after it tries again.
    void giveLogRoomBack();

    // Runs the work set for the next statement, once.
    void runBeforeNextStatement() {
        if (!beforeNextStatement) return;
        std::function<void()> work = std::move(beforeNextStatement);
        beforeNextStatement = nullptr;
        work();
    }

    // Builds a failure from the handle's current error state and remembers it.
    SqlResult fail(int code) {
        int extended = handle ? sqlite3_extended_errcode(handle) : code;
        std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
        return note(SqlResult::failure(code & 0xff, extended, std::move(message)));
    }
    // A failure of the layer itself (no SQLite call made).
    SqlResult fail(int code, std::string message) {
        return note(SqlResult::failure(code, code, std::move(message)));
    }
    SqlResult note(SqlResult result) {
        lastErrorCode = result.code();
        lastError = result.message();
        if (logWriteOpen && (result.code() == SQLITE_FULL || result.code() == SQLITE_IOERR)) ownWriteFailed = true;
        if (logWriteOpen && result.code() == SQLITE_FULL) logRoomOwed = true;
        if (result.isDamage() && onDamage && !inDamageHandler) {
            // The handler may run statements of its own; their failures tell it nothing new.
            inDamageHandler = true;
            const std::function<void(const SqlResult&)> handler = onDamage;
            handler(result);
            inDamageHandler = false;
        }
        return result;
    }
};

// What the check of every page (PRAGMA quick_check) of the connection's file found: the damage
// (SQLite's lines, or the failure that stopped the check; empty when every page passed), and
// whether that is a verdict. A check stopped for a passing reason (interrupted, busy, out of
// memory, an I/O error) proves nothing either way.
struct PageDamage {
    std::string damage;
    bool verdict = true;
};
PageDamage pageDamageOf(sqlite3* handle);

}  // namespace platform::detail
