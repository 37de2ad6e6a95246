#pragma once
// A transaction scope: begins on construction, rolls back on destruction unless committed.
// It holds the database lock for its whole life, so no other thread's statement can slip
// into the transaction.
#include <mutex>

#include "platform/foundation/database/DatabaseLock.h"

#include "platform/foundation/database/SqlResult.h"

namespace platform {

class Database;

class Transaction {
public:
    // `immediate` takes the write lock at once (BEGIN IMMEDIATE): a file another connection
    // writes makes the begin fail, after one wait, rather than each write inside.
    explicit Transaction(Database& db, bool immediate = false);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Whether BEGIN succeeded and the transaction is still open.
    bool active() const { return active_; }
    const SqlResult& beginResult() const { return begin_; }
    // Commits; on failure rolls back, so the scope never leaves a transaction open.
    SqlResult commit();
    SqlResult rollback();

private:
    std::unique_lock<DatabaseMutex> lock_;
    Database& db_;
    SqlResult begin_;
    bool active_ = false;
};

}  // namespace platform
