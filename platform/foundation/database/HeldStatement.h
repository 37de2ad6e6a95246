#pragma once
// A statement kept for the life of the process: prepared on its first use, reused, reset
// (and its bindings cleared, unless it is made to keep them: every use of such a statement
// binds every parameter its text names, and binding the value a parameter holds from the use
// before asks SQLite nothing, Statement::rememberBindings) after each use. Class-wide row code
// keeps one per SQL text:
//
//     static platform::HeldStatement select("SELECT ... WHERE object_id=?");
//     auto use = select.use(db);               // holds the database lock
//     if (!use) report(use.error().message()); // prepare failed; the next use tries again
//     use->bindInt64(1, id);
//     while (use->step().isRow()) { ... }      // reset when `use` ends
//
// Invariants: the holder is prepared on at most one connection; closing that connection
// finalises it (the process keeps a registry of holders), and the next use prepares it
// again on whatever connection it is given. A use of a holder that is already in use (the
// same select reached again while its rows are being read) gets a statement of its own,
// finalised when that use ends, so the outer use's row is never disturbed.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/database/DatabaseLock.h"
#include "platform/foundation/database/SqlResult.h"
#include "platform/foundation/database/Statement.h"

namespace platform {

class Database;

class HeldStatement {
public:
    explicit HeldStatement(std::string sql, bool keepsBindings = false);
    ~HeldStatement();
    HeldStatement(const HeldStatement&) = delete;
    HeldStatement& operator=(const HeldStatement&) = delete;

    class Use {
    public:
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

        // Prepared and usable. When not, the statement is empty and every call on it fails
        // cleanly, so `->` is always safe.
        explicit operator bool() const { return statement_ != nullptr && statement_->isPrepared(); }
        // The prepare failure when the use has no statement.
        const SqlResult& error() const { return error_; }
        Statement& operator*() const { return *statement_; }
        Statement* operator->() const { return statement_; }

    private:
        friend class HeldStatement;
        Use(HeldStatement& holder, Database& db);

        std::unique_lock<DatabaseMutex> lock_;
        HeldStatement* holder_ = nullptr;
        bool nested_ = false;
        // Only for a nested use of the same holder (an empty statement costs an allocation).
        std::optional<Statement> own_;
        Statement* statement_ = nullptr;
        SqlResult error_;
    };

    // Takes the database lock for the life of the returned use, preparing on first use.
    Use use(Database& db);

    const std::string& sql() const { return sql_; }
    bool isPrepared() const;
    // Finalises the kept statement now (the connection's close and the process reset do).
    void release();

    // Finalises every held statement of the process (the tests' reset runs it).
    static void releaseAll();

private:
    friend class Database;
    // Finalises the held statements prepared on `connection` (its close calls this).
    static void releaseOn(const detail::Connection* connection);

    std::string sql_;
    Statement statement_;
    bool inUse_ = false;
    bool keepsBindings_ = false;
};

}  // namespace platform
