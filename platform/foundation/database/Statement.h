#pragma once
// One prepared SQLite statement. Every method takes the database lock itself; a caller that
// runs several calls as one unit (bind, step, read columns) holds a DatabaseLock around them.
//
// Invariant: the statement is either empty (never prepared, failed to prepare, finalised, or
// its connection was closed) or holds a live sqlite3_stmt of an open connection. Closing the
// connection finalises it; the object then reads as empty and every call on it fails cleanly.
//
// Invariant of remembered bindings (rememberBindings()): each parameter's entry is either
// unknown or says exactly what SQLite holds for that parameter, and a remembered text or blob
// is the very bytes SQLite reads (bound in place), so an entry changes only together with the
// parameter: before a bind that SQLite carries out, and never while the statement runs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/database/SqlResult.h"

namespace platform {

class Database;
namespace detail {
struct Connection;
}

class Statement {
public:
    // An empty statement.
    Statement() = default;
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isPrepared() const;
    explicit operator bool() const { return isPrepared(); }
    // The text it was prepared from (kept also when preparing failed).
    const std::string& sql() const { return sql_; }
    // Outcome of the prepare; carries the error text when it failed.
    const SqlResult& prepareResult() const { return prepareResult_; }

    // Parameters are 1-based. Text and blobs are copied at bind time.
    SqlResult bindInt64(int index, std::int64_t value);
    SqlResult bindDouble(int index, double value);
    SqlResult bindText(int index, std::string_view utf8);
    SqlResult bindTextOrNull(int index, const std::optional<std::string>& utf8);
    SqlResult bindBlob(int index, std::span<const std::uint8_t> bytes);  // empty binds x''
    SqlResult bindBlobOrNull(int index, const std::optional<std::vector<std::uint8_t>>& bytes);
    SqlResult bindNull(int index);
    int parameterCount() const;
    // From now on binding a parameter to the value it holds already asks SQLite nothing: a
    // statement that binds every parameter for each row (bindings kept across resets) then
    // binds only what differs from the row before. Texts and blobs are then copied once, into
    // the statement's own entry, which SQLite reads in place.
    void rememberBindings();

    // One step. Success is "row" (isRow()) or "done" (isDone()); anything else is a failure
    // with its code and message. Use for reading.
    SqlResult step();
    // One step of a statement that returns no rows: only "done" succeeds; a row is a
    // failure too (SQLITE_ROW with the database's text).
    SqlResult execute();
    // One step of an INSERT; the new row id only when it gave "done" and wrote a row. An insert
    // refused for want of a row identifier says so (SqlResult::noRowIdLeft).
    InsertResult insert();

    SqlResult reset();
    SqlResult clearBindings();

    // Columns of the current row, 0-based. Out of range or no row reads as NULL.
    int columnCount() const;
    std::string columnName(int column) const;
    ColumnType columnType(int column) const;
    bool columnIsNull(int column) const { return columnType(column) == ColumnType::Null; }
    std::int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    // NULL gives nothing; an empty text gives "".
    std::optional<std::string> columnText(int column) const;
    // NULL and an empty blob both give no bytes; columnType tells them apart.
    std::vector<std::uint8_t> columnBlob(int column) const;
    // The same bytes where SQLite holds them, without a copy: valid until the next step,
    // reset or finalise, or until the column is read as text.
    std::span<const std::uint8_t> columnBlobView(int column) const;

    // Finalises now; the statement is empty afterwards.
    void finalize();

private:
    friend class Database;
    friend class HeldStatement;
    Statement(std::shared_ptr<detail::Connection> connection, std::string sql);

    // The live handle, or null when empty (also when the connection has been closed).
    sqlite3_stmt* live() const;
    SqlResult failure(int code) const;
    SqlResult bindResult(int code) const;
    // The table that has given its largest row identifier, if one has.
    std::optional<std::string> tableWithoutRowIds() const;
    // The live handle when the statement sits on a row that has `column`; reading outside
    // that is undefined in SQLite, so it reads as NULL here.
    sqlite3_stmt* onRow(int column) const;

    // What a parameter holds, when remembered.
    struct Bound {
        enum class Kind : std::uint8_t { Unknown, Null, Integer, Real, Text, Blob };
        Kind kind = Kind::Unknown;
        std::uint64_t bits = 0;  // an integer, or a real's bits
        std::string bytes;       // a text's or blob's bytes, read by SQLite in place
    };
    // The entry of parameter `index` while bindings are remembered; null otherwise.
    Bound* entry(int index);
    // Binds an integer, a real (by its bits) or NULL through `bind`.
    SqlResult bindNumber(int index, Bound::Kind kind, std::uint64_t bits, int (*bind)(sqlite3_stmt*, int, std::uint64_t));
    // Binds text or blob bytes (SQLite copies them unless they are remembered).
    SqlResult bindBytes(int index, std::string_view bytes, bool text);

    std::shared_ptr<detail::Connection> connection_;
    sqlite3_stmt* stmt_ = nullptr;
    // One entry per parameter while remembered; its entries never move while the statement
    // lives, since SQLite holds pointers to their bytes.
    std::unique_ptr<Bound[]> bound_;
    int boundCount_ = 0;
    // Stepped since it was prepared or reset: SQLite takes no bind then.
    bool stepped_ = false;
    // The columns of the row the last step gave; 0 while there is none (before a step, after
    // the last row, a failure, a reset or finalising). Every step and reset passes here, so
    // a column read asks SQLite nothing more than the value.
    int rowColumns_ = 0;
    std::string sql_;
    SqlResult prepareResult_ = SqlResult::failure(SQLITE_MISUSE, SQLITE_MISUSE, "statement not prepared");
};

}  // namespace platform
