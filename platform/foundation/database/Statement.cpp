/*
 * Wraps one SQLite statement through its whole cycle of prepare, bind, step, column reads, reset
 * and finalise. Each operation takes the recursive database lock and asks live() for the handle,
 * so a closed connection reads as an empty statement instead of a dangling pointer. Binds may go
 * through remembered entries that spare SQLite a value it already holds; `stepped_` tells when
 * those entries must be left alone. step() records the width of the row in `rowColumns_`, and the
 * column reads rely on it to refuse an index or a moment without a value.
 */
#include "platform/foundation/database/Statement.h"

#include <climits>
#include <cstring>
#include <utility>

#include "platform/foundation/database/DatabaseConnection.h"
#include "platform/foundation/database/DatabaseLock.h"

namespace platform {
namespace {

constexpr const char* kNotPrepared = "statement not prepared";

}  // namespace

// Leaves `stmt_` null and the prepare result at its default failure, so the object reads as empty
// until a handle is stored.
Statement::Statement(std::shared_ptr<detail::Connection> connection, std::string sql)
    : connection_(std::move(connection)), sql_(std::move(sql)) {}

// The members go after this body, so remembered bytes that SQLite reads in place outlive the
// handle.
Statement::~Statement() {
    DatabaseLock lock;
    // After the connection closed, close() has finalised the handle already.
    if (sqlite3_stmt* s = live()) sqlite3_finalize(s);
}

Statement::Statement(Statement&& other) noexcept {
    DatabaseLock lock;
    connection_ = std::move(other.connection_);
    stmt_ = std::exchange(other.stmt_, nullptr);
    // Only the pointer to the array moves. The entries stay at their addresses, so the text and
    // blob pointers SQLite holds remain valid, even for short strings stored inside the string
    // object.
    bound_ = std::move(other.bound_);
    boundCount_ = std::exchange(other.boundCount_, 0);
    stepped_ = std::exchange(other.stepped_, false);
    rowColumns_ = std::exchange(other.rowColumns_, 0);
    sql_ = std::move(other.sql_);
    prepareResult_ = std::move(other.prepareResult_);
    other.prepareResult_ = SqlResult::failure(SQLITE_MISUSE, SQLITE_MISUSE, kNotPrepared);
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this == &other) return *this;
    DatabaseLock lock;
    // Must come before the members are overwritten: it needs the old connection to judge the old
    // handle, and the old entries have to live until that handle is finalised.
    finalize();
    connection_ = std::move(other.connection_);
    stmt_ = std::exchange(other.stmt_, nullptr);
    bound_ = std::move(other.bound_);
    boundCount_ = std::exchange(other.boundCount_, 0);
    stepped_ = std::exchange(other.stepped_, false);
    rowColumns_ = std::exchange(other.rowColumns_, 0);
    sql_ = std::move(other.sql_);
    prepareResult_ = std::move(other.prepareResult_);
    other.prepareResult_ = SqlResult::failure(SQLITE_MISUSE, SQLITE_MISUSE, kNotPrepared);
    return *this;
}

// A non-null `stmt_` is not enough: closing the connection finalises the handle without touching
// this object, and a null connection handle is the sign of it.
sqlite3_stmt* Statement::live() const {
    if (stmt_ == nullptr || !connection_ || connection_->handle == nullptr) return nullptr;
    return stmt_;
}

bool Statement::isPrepared() const {
    DatabaseLock lock;
    return live() != nullptr;
}

// With no live statement the given code is ignored and SQLITE_MISUSE is reported; otherwise the
// connection builds the failure from the code.
SqlResult Statement::failure(int code) const {
    if (live() == nullptr) {
        if (connection_) return connection_->fail(SQLITE_MISUSE, kNotPrepared);
        return SqlResult::failure(SQLITE_MISUSE, SQLITE_MISUSE, kNotPrepared);
    }
    return connection_->fail(code);
}

SqlResult Statement::bindResult(int code) const {
    return code == SQLITE_OK ? SqlResult::success() : failure(code);
}

void Statement::rememberBindings() {
    DatabaseLock lock;
    sqlite3_stmt* s = live();
    // A second call keeps the present entries, since replacing them would free bytes that SQLite
    // may still read.
    if (!s || bound_) return;
    // Unknown at first: what SQLite holds is learnt from the binds made here.
    boundCount_ = sqlite3_bind_parameter_count(s);
    bound_ = std::make_unique<Bound[]>(static_cast<std::size_t>(boundCount_));
}

// Parameters count from 1 and entries from 0, so parameter 3 is entry 2. An index out of range
// gives null, and the bind then goes to SQLite, which refuses it.
Statement::Bound* Statement::entry(int index) {
    if (!bound_ || index < 1 || index > boundCount_) return nullptr;
    return &bound_[static_cast<std::size_t>(index - 1)];
}

// Numbers and NULL share this path as a kind plus 64 bits. With bindings remembered, binding 5 to
// parameter 1 twice reaches SQLite once: the second call finds Integer and 5 in the entry and
// returns success.
SqlResult Statement::bindNumber(int index, Bound::Kind kind, std::uint64_t bits, int (*bind)(sqlite3_stmt*, int, std::uint64_t)) {
    DatabaseLock lock;
    sqlite3_stmt* s = live();
    if (!s) return failure(SQLITE_MISUSE);
    Bound* b = entry(index);
    // Once stepped, SQLite takes no bind until a reset: it is asked, and refuses.
    if (b && !stepped_ && b->kind == kind && b->bits == bits) return SqlResult::success();
    const int rc = bind(s, index, bits);
    if (b) {
        // After a refused bind the entry is Unknown, so the next bind of any value is passed on
        // rather than skipped.
        b->kind = rc == SQLITE_OK ? kind : Bound::Kind::Unknown;
        b->bits = bits;
    }
    return bindResult(rc);
}

SqlResult Statement::bindInt64(int index, std::int64_t value) {
    // The cast to unsigned and back keeps every value: -1 travels as all ones and is bound as -1.
    return bindNumber(index, Bound::Kind::Integer, static_cast<std::uint64_t>(value),
                      [](sqlite3_stmt* s, int i, std::uint64_t bits) { return sqlite3_bind_int64(s, i, static_cast<std::int64_t>(bits)); });
}

SqlResult Statement::bindDouble(int index, double value) {
    // Compared by its bits: -0.0 and 0.0 are not the same value here.
    std::uint64_t bits;
    // Comparing bits also lets a NaN match itself, which a comparison of doubles would not.
    std::memcpy(&bits, &value, sizeof bits);
    return bindNumber(index, Bound::Kind::Real, bits, [](sqlite3_stmt* s, int i, std::uint64_t b) {
        double v;
        std::memcpy(&v, &b, sizeof v);
        return sqlite3_bind_double(s, i, v);
    });
}

SqlResult Statement::bindNull(int index) {
    return bindNumber(index, Bound::Kind::Null, 0, [](sqlite3_stmt* s, int i, std::uint64_t) { return sqlite3_bind_null(s, i); });
}

SqlResult Statement::bindText(int index, std::string_view utf8) { return bindBytes(index, utf8, true); }

SqlResult Statement::bindTextOrNull(int index, const std::optional<std::string>& utf8) {
    // No value binds NULL, while an empty string is a value and binds as an empty text.
    return utf8 ? bindText(index, *utf8) : bindNull(index);
}

SqlResult Statement::bindBlob(int index, std::span<const std::uint8_t> bytes) {
    return bindBytes(index, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), false);
}

SqlResult Statement::bindBytes(int index, std::string_view bytes, bool text) {
    DatabaseLock lock;
    sqlite3_stmt* s = live();
    if (!s) return failure(SQLITE_MISUSE);
    const auto kind = text ? Bound::Kind::Text : Bound::Kind::Blob;
    // A null pointer would bind NULL; an empty text must stay an empty text, and an empty blob
    // goes as a zero blob.
    const char* data = bytes.data() != nullptr ? bytes.data() : "";
    sqlite3_destructor_type copy = SQLITE_TRANSIENT;
    Bound* b = entry(index);
    // The entry's bytes may be rewritten only while the statement is not running. In the other
    // cases they stay untouched and SQLite is told to make its own copy.
    const bool inPlace = b && !stepped_;
    if (inPlace) {
        // The kind is compared too, because the same bytes as text and as a blob are different
        // values to SQLite.
        if (b->kind == kind && b->bytes == bytes) return SqlResult::success();
        // SQLite reads the old bytes only while it runs; the bind below replaces them at once.
        b->bytes.assign(data, bytes.size());
        // Taken after the assignment, which may have moved the string's buffer. SQLITE_STATIC then
        // makes SQLite keep this very pointer, so the entry must not change before the next bind.
        data = b->bytes.data();
        copy = SQLITE_STATIC;
    }
    int rc;
    if (text) {
        rc = sqlite3_bind_text64(s, index, data, bytes.size(), copy, SQLITE_UTF8);
    } else if (bytes.empty()) {
        rc = sqlite3_bind_zeroblob(s, index, 0);
    } else {
        rc = sqlite3_bind_blob64(s, index, data, bytes.size(), copy);
    }
    // Known only when SQLite accepted the entry's own bytes. A bind made while stepped, or one
    // that failed, leaves Unknown, so the next one asks SQLite again.
    if (b) b->kind = inPlace && rc == SQLITE_OK ? kind : Bound::Kind::Unknown;
    return bindResult(rc);
}

SqlResult Statement::bindBlobOrNull(int index, const std::optional<std::vector<std::uint8_t>>& bytes) {
    return bytes ? bindBlob(index, *bytes) : bindNull(index);
}

int Statement::parameterCount() const {
    DatabaseLock lock;
    sqlite3_stmt* s = live();
    return s ? sqlite3_bind_parameter_count(s) : 0;
}

SqlResult Statement::step() {
    DatabaseLock lock;
    // Runs ahead of live(), so the handle is judged by the state the connection is in afterwards.
    if (connection_) connection_->runBeforeNextStatement();
    sqlite3_stmt* s = live();
    if (!s) return failure(SQLITE_MISUSE);
    // Cleared before stepping, so that after "done" or a failure the column reads find no row and
    // give NULL, zero or nothing.
    rowColumns_ = 0;
    stepped_ = true;
    // A statement that may write, writes the log: one of the connection's own writes of it.
    if (!sqlite3_stmt_readonly(s)) connection_->beginOwnWrite();
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        rowColumns_ = sqlite3_data_count(s);
        return SqlResult::success(rc);
    }
    // The failure is built before endOwnWrite(), so the result is settled before the connection
    // does anything further.
    SqlResult result = rc == SQLITE_DONE ? SqlResult::success(rc) : failure(rc);
    connection_->endOwnWrite();
    return result;
}

// Steps once and does not reset: the caller resets before binding again, also after the failure
// for an unexpected row.
SqlResult Statement::execute() {
    DatabaseLock lock;
    SqlResult result = step();
    // A statement run for its effect must not produce rows; the database's own text for
    // SQLITE_ROW ("another row available") goes with the failure.
    if (result.isRow()) return connection_->note(SqlResult::failure(SQLITE_ROW, SQLITE_ROW, sqlite3_errstr(SQLITE_ROW)));
    return result;
}

InsertResult Statement::insert() {
    // Held across the step and the questions after it, so no other thread using this lock can
    // insert in between and change the count or the row id.
    DatabaseLock lock;
    InsertResult out{execute(), std::nullopt};
    // "done" with no row written (INSERT OR IGNORE, a trigger's IGNORE) has no new id.
    if (out.result.isDone() && sqlite3_changes64(connection_->handle) > 0) {
        out.rowId = sqlite3_last_insert_rowid(connection_->handle);
    }
    // A full disk gives the same code, so the failure is reworded only when a table with an
    // exhausted sequence is found; otherwise it stays as SQLite gave it.
    if (out.result.code() == SQLITE_FULL) {
        if (auto table = tableWithoutRowIds()) {
            out.result = SqlResult::noRowIdLeft("the table " + *table + " has given the largest row identifier there is");
        }
    }
    return out;
}

// The number in the query is 2^63 - 1, the largest signed 64-bit integer. The query uses SQLite
// directly, so step()'s hook and write marks are not run for it.
std::optional<std::string> Statement::tableWithoutRowIds() const {
    // SQLite answers SQLITE_FULL for an insert into a table whose AUTOINCREMENT sequence is at
    // the largest identifier; a store without such a table has no sqlite_sequence to ask.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(connection_->handle, "SELECT name FROM sqlite_sequence WHERE seq>=9223372036854775807 LIMIT 1",
                           -1, &st, nullptr) != SQLITE_OK) {
        // A failed prepare leaves the handle null, and finalising null does nothing.
        sqlite3_finalize(st);
        return std::nullopt;
    }
    std::optional<std::string> table;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        table = text ? std::string(text) : std::string("?");
    }
    sqlite3_finalize(st);
    return table;
}

SqlResult Statement::reset() {
    DatabaseLock lock;
    sqlite3_stmt* s = live();
    if (!s) return failure(SQLITE_MISUSE);
    // The return repeats the last step's error; the statement is reset either way.
    rowColumns_ = 0;
    // Binds are accepted again from here. SQLite keeps the bindings across a reset, so the
    // remembered entries still hold.
    stepped_ = false;
    int rc = sqlite3_reset(s);
    return rc == SQLITE_OK ? SqlResult::success() : failure(rc);
}

// Without remembered bindings `boundCount_` is 0 and the loop touches nothing. Entries keep their
// old bits: after an integer 5, the next bindNull() still asks SQLite once, because 5 differs from
// the 0 it compares with.
SqlResult Statement::clearBindings() {
    DatabaseLock lock;
    sqlite3_stmt* s = live();
    if (!s) return failure(SQLITE_MISUSE);
    int rc = sqlite3_clear_bindings(s);
    // SQLite sets every parameter to NULL.
    for (int i = 0; i < boundCount_; ++i) bound_[static_cast<std::size_t>(i)].kind = Bound::Kind::Null;
    return bindResult(rc);
}

// Counts the columns the statement yields, whether or not it is on a row; the value reads check
// against `rowColumns_` instead.
int Statement::columnCount() const {
    DatabaseLock lock;
    sqlite3_stmt* s = live();
    return s ? sqlite3_column_count(s) : 0;
}

std::string Statement::columnName(int column) const {
    DatabaseLock lock;
    sqlite3_stmt* s = live();
    if (!s || column < 0 || column >= sqlite3_column_count(s)) return {};
    const char* name = sqlite3_column_name(s, column);
    return name ? name : "";
}

// On a row of three columns, 0 to 2 pass and -1 or 3 give null. Before the first step, and after
// the last row or a reset, `rowColumns_` is 0 and no index passes.
sqlite3_stmt* Statement::onRow(int column) const {
    sqlite3_stmt* s = live();
    if (!s || column < 0 || column >= rowColumns_) return nullptr;
    return s;
}

ColumnType Statement::columnType(int column) const {
    DatabaseLock lock;
    sqlite3_stmt* s = onRow(column);
    if (!s) return ColumnType::Null;
    switch (sqlite3_column_type(s, column)) {
        case SQLITE_INTEGER: return ColumnType::Integer;
        case SQLITE_FLOAT: return ColumnType::Real;
        case SQLITE_TEXT: return ColumnType::Text;
        case SQLITE_BLOB: return ColumnType::Blob;
        default: return ColumnType::Null;
    }
}

// A NULL also reads as 0, so a caller that must tell them apart asks columnType() first.
std::int64_t Statement::columnInt64(int column) const {
    DatabaseLock lock;
    sqlite3_stmt* s = onRow(column);
    return s ? sqlite3_column_int64(s, column) : 0;
}

double Statement::columnDouble(int column) const {
    DatabaseLock lock;
    sqlite3_stmt* s = onRow(column);
    return s ? sqlite3_column_double(s, column) : 0.0;
}

std::optional<std::string> Statement::columnText(int column) const {
    DatabaseLock lock;
    sqlite3_stmt* s = onRow(column);
    // The type is asked before the text, since reading a number as text converts it and SQLite
    // leaves the type undefined after a conversion.
    if (!s || sqlite3_column_type(s, column) == SQLITE_NULL) return std::nullopt;
    // Text first, then its length in bytes (the order SQLite asks for).
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    int bytes = sqlite3_column_bytes(s, column);
    if (!text) return std::string();
    // The explicit length keeps zero bytes inside the text, where a plain C string would end
    // early.
    return std::string(text, static_cast<std::size_t>(bytes));
}

std::vector<std::uint8_t> Statement::columnBlob(int column) const {
    const std::span<const std::uint8_t> bytes = columnBlobView(column);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::span<const std::uint8_t> Statement::columnBlobView(int column) const {
    DatabaseLock lock;
    sqlite3_stmt* s = onRow(column);
    if (!s) return {};
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, column));
    int bytes = sqlite3_column_bytes(s, column);
    // SQLite gives a null pointer for a blob of no bytes as well as for NULL, so both end as an
    // empty span.
    if (!data || bytes <= 0) return {};
    return {data, static_cast<std::size_t>(bytes)};
}

// The handle goes before the entries whose bytes it may read. The connection and the SQL text are
// kept, and a repeated call finds no handle and does no harm.
void Statement::finalize() {
    DatabaseLock lock;
    if (sqlite3_stmt* s = live()) sqlite3_finalize(s);
    stmt_ = nullptr;
    // SQLite reads the entries' bytes no more.
    bound_.reset();
    boundCount_ = 0;
    stepped_ = false;
    rowColumns_ = 0;
    // Only a success is replaced, so the error of a failed prepare can still be read afterwards.
    if (prepareResult_.ok()) prepareResult_ = SqlResult::failure(SQLITE_MISUSE, SQLITE_MISUSE, "statement finalised");
}

}  // namespace platform
