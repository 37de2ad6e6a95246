#pragma once
// Outcome of one database call: success or failure, with SQLite's result code and the
// database's error text. A step counts as a success only for "done", or for "row" while
// reading; everything else is a failure.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace platform {

class SqlResult {
public:
    // SQLITE_OK.
    SqlResult() = default;

    static SqlResult success(int code = SQLITE_OK) { return SqlResult(true, code, code, {}); }
    static SqlResult failure(int code, int extendedCode, std::string message) {
        return SqlResult(false, code, extendedCode, std::move(message));
    }
    // An insert refused because its table has given the largest row identifier there is (its
    // AUTOINCREMENT sequence at the end): SQLite says SQLITE_FULL, as for a full disk.
    static SqlResult noRowIdLeft(std::string message) {
        SqlResult r(false, SQLITE_FULL, SQLITE_FULL, std::move(message));
        r.noRowIdLeft_ = true;
        return r;
    }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    // Primary result code: SQLITE_OK, SQLITE_ROW, SQLITE_DONE or an error such as
    // SQLITE_CONSTRAINT.
    int code() const { return code_; }
    // Extended result code (SQLITE_CONSTRAINT_TRIGGER for a trigger's RAISE).
    int extendedCode() const { return extendedCode_; }
    bool isRow() const { return code_ == SQLITE_ROW; }
    bool isDone() const { return code_ == SQLITE_DONE; }
    // Whether the failure is an insert with no row identifier left (noRowIdLeft), not a full disk.
    bool isNoRowIdLeft() const { return noRowIdLeft_; }
    // Whether the failure says the file itself is damaged ("database disk image is malformed",
    // "file is not a database", and their extended forms). Every other failure (interrupted,
    // busy, locked, out of memory, an I/O error) belongs to that one call.
    bool isDamage() const { return code_ == SQLITE_CORRUPT || code_ == SQLITE_NOTADB; }
    // Whether the file is busy or locked by another connection.
    bool isBusy() const { return code_ == SQLITE_BUSY || code_ == SQLITE_LOCKED; }
    // Whether the store refused the call for now (busy or locked, the disk full, the file or its
    // folder read-only, an I/O error, out of memory, interrupted), so the same write may succeed
    // later. A refusal by the data itself (a constraint, a trigger) or a misuse does not pass.
    bool isPassing() const {
        switch (code_) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
            case SQLITE_FULL:
            case SQLITE_READONLY:
            case SQLITE_IOERR:
            case SQLITE_NOMEM:
            case SQLITE_INTERRUPT:
            case SQLITE_CANTOPEN:
            case SQLITE_PROTOCOL:
            case SQLITE_PERM:
            case SQLITE_ABORT: return true;
            default: return false;
        }
    }
    // The database's error text for a failure; empty on success.
    const std::string& message() const { return message_; }

private:
    SqlResult(bool ok, int code, int extendedCode, std::string message)
        : ok_(ok), code_(code), extendedCode_(extendedCode), message_(std::move(message)) {}

    bool ok_ = true;
    bool noRowIdLeft_ = false;
    int code_ = SQLITE_OK;
    int extendedCode_ = SQLITE_OK;
    std::string message_;
};

// Result of stepping an INSERT: the new row id only when the step gave "done" and a row
// was written, so a failed insert can never hand out a stale id.
struct InsertResult {
    SqlResult result;
    std::optional<std::int64_t> rowId;

    bool ok() const { return rowId.has_value(); }
    explicit operator bool() const { return rowId.has_value(); }
};

enum class ColumnType { Integer, Real, Text, Blob, Null };

}  // namespace platform
