#include "platform/foundation/database/Transaction.h"

#include "platform/foundation/database/Database.h"

namespace platform {

Transaction::Transaction(Database& db, bool immediate)
    : lock_(databaseMutex()), db_(db), begin_(immediate ? db.exec("BEGIN IMMEDIATE") : db.begin()) {
    active_ = begin_.ok();
}

Transaction::~Transaction() {
    if (active_) rollback();
}

SqlResult Transaction::commit() {
    if (!active_) return SqlResult::failure(SQLITE_MISUSE, SQLITE_MISUSE, "no open transaction");
    active_ = false;
    SqlResult committed = db_.commit();
    // A failed COMMIT (busy, constraint at commit) leaves the transaction open: end it.
    if (!committed && db_.inTransaction()) db_.rollback();
    return committed;
}

SqlResult Transaction::rollback() {
    if (!active_) return SqlResult::failure(SQLITE_MISUSE, SQLITE_MISUSE, "no open transaction");
    active_ = false;
    // SQLite may have ended it itself after a failed write: nothing is left to roll back.
    if (!db_.inTransaction()) return SqlResult::success();
    return db_.rollback();
}

}  // namespace platform
