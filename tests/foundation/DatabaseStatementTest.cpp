#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/database/Database.h"
#include "tests/foundation/DatabaseFixture.h"

using platform::ColumnType;
using platform::InsertResult;
using platform::SqlResult;
using platform::Statement;

namespace {

using Bytes = std::vector<std::uint8_t>;

class DatabaseStatement : public DatabaseFixture {
protected:
    void SetUp() override {
        DatabaseFixture::SetUp();
        run("CREATE TABLE v (id integer primary key,i integer,r real,t text,b blob)");
    }
};

}  // namespace

TEST_F(DatabaseStatement, BindsAndReadsBackEveryType) {
    struct Row {
        std::optional<std::int64_t> i;
        std::optional<double> r;
        std::optional<std::string> t;
        std::optional<Bytes> b;
    };
    const std::string withNul("a\0b", 3);
    const Row rows[] = {
        {std::numeric_limits<std::int64_t>::min(), -0.5, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93", Bytes{0, 1, 0, 255, 0}},
        {std::numeric_limits<std::int64_t>::max(), 1e300, withNul, Bytes{0}},
        {0, 0.0, "", Bytes{}},  // empty text and empty blob, not NULL
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };

    Statement insert = db_.prepare("INSERT INTO v (i,r,t,b) VALUES (?,?,?,?)");
    ASSERT_TRUE(insert) << insert.prepareResult().message();
    EXPECT_EQ(insert.parameterCount(), 4);
    for (const Row& row : rows) {
        row.i ? insert.bindInt64(1, *row.i) : insert.bindNull(1);
        row.r ? insert.bindDouble(2, *row.r) : insert.bindNull(2);
        {
            // Text and blob are copied: the caller's buffers are gone before the step.
            std::optional<std::string> text = row.t;
            std::optional<Bytes> blob = row.b;
            ASSERT_TRUE(insert.bindTextOrNull(3, text));
            ASSERT_TRUE(insert.bindBlobOrNull(4, blob));
            if (text) text->assign(text->size(), '#');
            if (blob) blob->assign(blob->size(), 0xEE);
        }
        InsertResult r = insert.insert();
        ASSERT_TRUE(r) << r.result.message();
        ASSERT_TRUE(insert.reset());
    }

    Statement select = db_.prepare("SELECT i,r,t,b FROM v ORDER BY id");
    ASSERT_EQ(select.columnCount(), 4);
    EXPECT_EQ(select.columnName(2), "t");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.t.value_or("<null>"));
        ASSERT_TRUE(select.step().isRow());
        EXPECT_EQ(select.columnType(0), row.i ? ColumnType::Integer : ColumnType::Null);
        EXPECT_EQ(select.columnType(1), row.r ? ColumnType::Real : ColumnType::Null);
        EXPECT_EQ(select.columnType(2), row.t ? ColumnType::Text : ColumnType::Null);
        EXPECT_EQ(select.columnType(3), row.b ? ColumnType::Blob : ColumnType::Null);
        EXPECT_EQ(select.columnInt64(0), row.i.value_or(0));
        EXPECT_EQ(select.columnDouble(1), row.r.value_or(0.0));
        EXPECT_EQ(select.columnText(2), row.t);
        EXPECT_EQ(select.columnBlob(3), row.b.value_or(Bytes{}));
        EXPECT_EQ(select.columnIsNull(2), !row.t);
    }
    SqlResult end = select.step();
    EXPECT_TRUE(end.isDone());
    EXPECT_TRUE(end.ok());
    // No current row, or a column out of range, reads as NULL.
    EXPECT_EQ(select.columnType(0), ColumnType::Null);
    EXPECT_EQ(select.columnText(2), std::nullopt);
    EXPECT_EQ(select.columnInt64(7), 0);
}

TEST_F(DatabaseStatement, BindOutOfRangeIsAFailure) {
    Statement s = db_.prepare("SELECT ?");
    SqlResult r = s.bindInt64(2, 1);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.code(), SQLITE_RANGE);
    EXPECT_FALSE(s.bindInt64(0, 1));  // parameters are 1-based
}

TEST_F(DatabaseStatement, PreparesTheWholeGivenTextOnly) {
    // Not NUL-terminated after the view: the length decides, not a terminator.
    const std::string buffer = "SELECT 7 AS sevenXYZ";
    Statement s = db_.prepare(std::string_view(buffer).substr(0, 17));
    ASSERT_TRUE(s) << s.prepareResult().message();
    ASSERT_TRUE(s.step().isRow());
    EXPECT_EQ(s.columnName(0), "seven");
    EXPECT_EQ(s.sql(), "SELECT 7 AS seven");
}

TEST_F(DatabaseStatement, FailedPrepareKeepsTheErrorAndLeavesItEmpty) {
    const char* texts[] = {"SELECT nope FROM missing_table", "SELEC 1", "  -- only a comment"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Statement s = db_.prepare(text);
        EXPECT_FALSE(s);
        EXPECT_FALSE(s.prepareResult());
        EXPECT_FALSE(s.prepareResult().message().empty());
        EXPECT_EQ(s.sql(), text);
        // Every later call fails cleanly instead of touching a missing handle.
        EXPECT_FALSE(s.bindInt64(1, 1));
        EXPECT_FALSE(s.step());
        EXPECT_FALSE(s.reset());
        EXPECT_EQ(s.columnCount(), 0);
        EXPECT_EQ(s.columnText(0), std::nullopt);
    }
    EXPECT_NE(db_.prepare("SELECT nope FROM missing_table").prepareResult().message().find("missing_table"),
              std::string::npos);
}

// Every way an insert can step to something other than "done": a failure with SQLite's code
// and message, and never a row id, even though an earlier insert left one behind.
TEST_F(DatabaseStatement, FailedInsertCarriesCodeAndMessageAndNoRowId) {
    run("CREATE TABLE o (id integer primary key,name text NOT NULL,guid text UNIQUE)");
    run("CREATE TRIGGER refuse BEFORE INSERT ON o WHEN NEW.name='blocked' "
        "BEGIN SELECT RAISE(ABORT, 'insert refused by trigger'); END");
    Statement insert = db_.prepare("INSERT INTO o (name,guid) VALUES (?,?)");
    insert.bindText(1, "first");
    insert.bindText(2, "G1");
    InsertResult first = insert.insert();
    ASSERT_TRUE(first) << first.result.message();
    EXPECT_EQ(first.rowId, 1);
    insert.reset();

    struct Case {
        const char* name;
        std::optional<std::string> value;
        std::string guid;
        int extendedCode;
        std::string message;
    };
    const Case cases[] = {
        {"trigger abort", "blocked", "G2", SQLITE_CONSTRAINT_TRIGGER, "insert refused by trigger"},
        {"not null", std::nullopt, "G3", SQLITE_CONSTRAINT_NOTNULL, "NOT NULL constraint failed: o.name"},
        {"unique", "dup", "G1", SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: o.guid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        insert.bindTextOrNull(1, c.value);
        insert.bindText(2, c.guid);
        InsertResult r = insert.insert();
        EXPECT_FALSE(r);
        EXPECT_FALSE(r.rowId);
        EXPECT_FALSE(r.result.ok());
        EXPECT_EQ(r.result.code(), SQLITE_CONSTRAINT);
        EXPECT_EQ(r.result.extendedCode(), c.extendedCode);
        EXPECT_EQ(r.result.message(), c.message);
        EXPECT_EQ(db_.lastErrorMessage(), c.message);
        insert.reset();
    }
    EXPECT_EQ(count("o"), 1);

    // The statement is still usable after the failures.
    insert.bindText(1, "second");
    insert.bindText(2, "G4");
    EXPECT_EQ(insert.insert().rowId, 2);
}

TEST_F(DatabaseStatement, InsertThatWritesNoRowHasNoRowId) {
    run("CREATE TABLE u (id integer primary key,k text UNIQUE)");
    Statement insert = db_.prepare("INSERT OR IGNORE INTO u (k) VALUES (?)");
    insert.bindText(1, "k");
    EXPECT_EQ(insert.insert().rowId, 1);
    insert.reset();
    InsertResult ignored = insert.insert();  // same binding: ignored, yet "done"
    EXPECT_TRUE(ignored.result.isDone());
    EXPECT_FALSE(ignored.rowId);
}

TEST_F(DatabaseStatement, ExecuteCountsARowAsAFailure) {
    run("INSERT INTO v (i) VALUES (1)");
    Statement s = db_.prepare("SELECT i FROM v");
    SqlResult r = s.execute();
    EXPECT_FALSE(r);
    EXPECT_EQ(r.code(), SQLITE_ROW);
    EXPECT_FALSE(r.message().empty());
    // Reading steps the same row as a success.
    s.reset();
    SqlResult read = s.step();
    EXPECT_TRUE(read);
    EXPECT_TRUE(read.isRow());
}

TEST_F(DatabaseStatement, ResetAndClearBindingsStartOver) {
    run("INSERT INTO v (i,t) VALUES (1,'one'),(2,'two')");
    Statement s = db_.prepare("SELECT t FROM v WHERE i=? OR ? IS NULL ORDER BY i");
    s.bindInt64(1, 2);
    s.bindInt64(2, 0);
    ASSERT_TRUE(s.step().isRow());
    EXPECT_EQ(s.columnText(0), "two");
    EXPECT_TRUE(s.step().isDone());

    ASSERT_TRUE(s.reset());
    ASSERT_TRUE(s.step().isRow());  // bindings survive a reset
    EXPECT_EQ(s.columnText(0), "two");

    s.reset();
    ASSERT_TRUE(s.clearBindings());
    std::vector<std::string> all;
    while (s.step().isRow()) all.push_back(*s.columnText(0));
    EXPECT_EQ(all, (std::vector<std::string>{"one", "two"}));
}

// A column is read only while the statement sits on a row that has it: before the first step,
// after the last row, after a reset or a failed step, past the row's width and on a finalised
// statement it reads as NULL; a statement moved while on a row keeps it.
TEST_F(DatabaseStatement, ColumnsReadAsNullWhereThereIsNoRow) {
    run("INSERT INTO v (i,t) VALUES (7,'seven')");
    auto readsNothing = [](const Statement& s, int column) {
        return s.columnType(column) == platform::ColumnType::Null && s.columnInt64(column) == 0 &&
               s.columnDouble(column) == 0.0 && !s.columnText(column) && s.columnBlob(column).empty();
    };
    Statement s = db_.prepare("SELECT i,t FROM v");
    EXPECT_TRUE(readsNothing(s, 0)) << "before the first step";
    ASSERT_TRUE(s.step().isRow());
    EXPECT_EQ(s.columnInt64(0), 7);
    EXPECT_TRUE(readsNothing(s, 2)) << "past the row's width";
    EXPECT_TRUE(readsNothing(s, -1)) << "before the row's first column";
    Statement moved = std::move(s);
    EXPECT_EQ(moved.columnText(1), "seven") << "moved while on a row";
    EXPECT_TRUE(moved.step().isDone());
    EXPECT_TRUE(readsNothing(moved, 0)) << "after the last row";
    ASSERT_TRUE(moved.reset());
    ASSERT_TRUE(moved.step().isRow());
    ASSERT_TRUE(moved.reset());
    EXPECT_TRUE(readsNothing(moved, 0)) << "after a reset";
    ASSERT_TRUE(moved.step().isRow());
    moved.finalize();
    EXPECT_TRUE(readsNothing(moved, 0)) << "finalised";

    // A step that fails leaves no row behind it (rows come in row id order: 7 first).
    Statement failing = db_.prepare("SELECT CASE WHEN i=7 THEN i ELSE abs(-9223372036854775807-1) END FROM v");
    run("INSERT INTO v (i,t) VALUES (1,'one')");
    ASSERT_TRUE(failing.step().isRow());
    EXPECT_EQ(failing.columnInt64(0), 7);
    EXPECT_FALSE(failing.step());
    EXPECT_TRUE(readsNothing(failing, 0)) << "after a failed step";
}

TEST_F(DatabaseStatement, FinalizedOrMovedFromStatementIsEmpty) {
    Statement a = db_.prepare("SELECT 1");
    Statement b = std::move(a);
    EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): moved-from is defined as empty
    EXPECT_FALSE(a.step());
    ASSERT_TRUE(b);
    EXPECT_TRUE(b.step().isRow());
    b.finalize();
    EXPECT_FALSE(b);
    EXPECT_FALSE(b.step());
}

namespace {

// One parameter's value as a test binds it: NULL, an integer, a real, a text or a blob.
struct Value {
    ColumnType type = ColumnType::Null;
    std::int64_t i = 0;
    double r = 0;
    std::string bytes;

    static Value null() { return {}; }
    static Value integer(std::int64_t v) { return {ColumnType::Integer, v, 0, {}}; }
    static Value real(double v) { return {ColumnType::Real, 0, v, {}}; }
    static Value text(std::string v) { return {ColumnType::Text, 0, 0, std::move(v)}; }
    static Value blob(std::string v) { return {ColumnType::Blob, 0, 0, std::move(v)}; }

    SqlResult bind(Statement& s, int index) const {
        switch (type) {
            case ColumnType::Integer: return s.bindInt64(index, i);
            case ColumnType::Real: return s.bindDouble(index, r);
            case ColumnType::Text: return s.bindText(index, bytes);
            case ColumnType::Blob:
                return s.bindBlob(index, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            case ColumnType::Null: break;
        }
        return s.bindNull(index);
    }
    // Whether result column `column` of `s` reads back as this value.
    bool readBy(const Statement& s, int column) const {
        if (s.columnType(column) != type) return false;
        switch (type) {
            case ColumnType::Integer: return s.columnInt64(column) == i;
            case ColumnType::Real: return s.columnDouble(column) == r;
            case ColumnType::Text: return s.columnText(column) == bytes;
            case ColumnType::Blob: {
                const Bytes b = s.columnBlob(column);
                return std::string(b.begin(), b.end()) == bytes;
            }
            case ColumnType::Null: break;
        }
        return true;
    }
};

}  // namespace

// A statement that remembers its bindings asks SQLite only for the values that differ from the
// row before; every row must still be written exactly as bound, whatever the value before it
// was (the same bytes as text and as blob, an empty text or blob and NULL, 1 and 1.0).
TEST_F(DatabaseStatement, RememberedBindingsWriteEachRowAsBound) {
    using V = Value;
    const std::vector<std::vector<Value>> rows = {
        {V::integer(1), V::real(0.5), V::text("a"), V::blob("\x01")},
        {V::integer(1), V::real(0.5), V::text("a"), V::blob("\x01")},
        {V::null(), V::real(0.5), V::text("ab"), V::blob("")},
        {V::integer(2), V::real(1.0), V::text(""), V::blob("")},
        {V::null(), V::null(), V::null(), V::null()},
        {V::integer(0), V::real(0.0), V::text(""), V::blob("")},
        {V::real(1.0), V::integer(1), V::blob(""), V::text("")},
        {V::real(1.0), V::integer(1), V::blob("ab"), V::text("ab")},
        {V::real(1.0), V::integer(1), V::text("ab"), V::blob("ab")},
        {V::text("1"), V::text("0.5"), V::text(std::string("a\0b", 3)), V::blob(std::string(70000, 'x'))},
        {V::text("1"), V::text("0.5"), V::text(std::string("a\0c", 3)), V::blob(std::string(70000, 'x') + "y")},
    };
    // A table without column types keeps every value as it was bound.
    run("CREATE TABLE u (id integer primary key,i,r,t,b)");
    Statement insert = db_.prepare("INSERT INTO u (i,r,t,b) VALUES (?,?,?,?)");
    insert.rememberBindings();
    for (const auto& row : rows) {
        for (int p = 0; p < 4; ++p) ASSERT_TRUE(row[static_cast<std::size_t>(p)].bind(insert, p + 1));
        ASSERT_TRUE(insert.insert());
        ASSERT_TRUE(insert.reset());
    }
    Statement select = db_.prepare("SELECT i,r,t,b FROM u ORDER BY id");
    for (std::size_t n = 0; n < rows.size(); ++n) {
        ASSERT_TRUE(select.step().isRow());
        for (int c = 0; c < 4; ++c) EXPECT_TRUE(rows[n][static_cast<std::size_t>(c)].readBy(select, c)) << "row " << n << " column " << c;
    }
    EXPECT_TRUE(select.step().isDone());
}

// SQLite takes no bind while a statement runs, nor after its last step until a reset: a
// remembered statement refuses such a bind too, even of the value it holds, and keeps what it
// had bound.
TEST_F(DatabaseStatement, RememberedBindingsChangeOnlyWhereSQLiteTakesTheBind) {
    Statement s = db_.prepare("SELECT ?1, ?2 FROM (SELECT 1 UNION ALL SELECT 2)");
    s.rememberBindings();
    ASSERT_TRUE(s.bindText(1, "a"));
    ASSERT_TRUE(s.bindInt64(2, 7));
    ASSERT_TRUE(s.step().isRow());
    EXPECT_FALSE(s.bindText(1, "b")) << "while running";
    EXPECT_FALSE(s.bindText(1, "a")) << "while running, the same value";
    EXPECT_FALSE(s.bindInt64(2, 7)) << "while running, the same number";
    EXPECT_EQ(s.columnText(0), "a");
    ASSERT_TRUE(s.step().isRow());
    EXPECT_EQ(s.columnText(0), "a");
    EXPECT_TRUE(s.step().isDone());
    EXPECT_FALSE(s.bindText(1, "b")) << "after the last step, before a reset";
    ASSERT_TRUE(s.reset());
    ASSERT_TRUE(s.step().isRow());
    EXPECT_EQ(s.columnText(0), "a");
    EXPECT_EQ(s.columnInt64(1), 7);
    ASSERT_TRUE(s.reset());
    ASSERT_TRUE(s.bindText(1, "b"));
    ASSERT_TRUE(s.step().isRow());
    EXPECT_EQ(s.columnText(0), "b");
}

// The bytes SQLite reads in place stay valid when the statement moves and when SQLite prepares
// it again after a change of the schema; cleared bindings are NULL, and the value held before
// is bound again.
TEST_F(DatabaseStatement, RememberedBindingsSurviveAMoveARepreparationAndAClear) {
    Statement s = db_.prepare("INSERT INTO v (t,b) VALUES (?,?)");
    s.rememberBindings();
    ASSERT_TRUE(s.bindText(1, std::string(40, 't')));
    ASSERT_TRUE(s.bindBlob(2, Bytes(40, 0xB)));
    Statement moved = std::move(s);
    run("ALTER TABLE v ADD COLUMN z text");
    ASSERT_TRUE(moved.insert());
    ASSERT_TRUE(moved.reset());
    ASSERT_TRUE(moved.clearBindings());
    ASSERT_TRUE(moved.insert());
    ASSERT_TRUE(moved.reset());
    ASSERT_TRUE(moved.bindText(1, std::string(40, 't')));
    ASSERT_TRUE(moved.bindBlob(2, Bytes(40, 0xB)));
    ASSERT_TRUE(moved.insert());

    Statement select = db_.prepare("SELECT t,b FROM v ORDER BY id");
    for (bool bound : {true, false, true}) {
        ASSERT_TRUE(select.step().isRow());
        EXPECT_EQ(select.columnText(0), bound ? std::optional<std::string>(std::string(40, 't')) : std::nullopt);
        EXPECT_EQ(select.columnBlob(1), bound ? Bytes(40, 0xB) : Bytes{});
        EXPECT_EQ(select.columnType(1), bound ? ColumnType::Blob : ColumnType::Null);
    }
}
