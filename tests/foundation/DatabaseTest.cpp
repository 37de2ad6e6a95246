#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/database/Database.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "tests/common/FaultyDisk.h"
#include "tests/common/TestHome.h"
#include "tests/foundation/DatabaseFixture.h"

using platform::Database;
using platform::SqlResult;
using platform::Statement;
using platform::Transaction;

namespace {
class DatabaseConnection : public DatabaseFixture {};
}  // namespace

TEST(DatabaseOpen, CreatesMissingFileInWalMode) {
    std::string path = (plenvio_test::home() / "new.sqlite").string();
    ASSERT_FALSE(std::filesystem::exists(path));
    Database db;
    SqlResult opened = db.open(path);
    ASSERT_TRUE(opened) << opened.message();
    EXPECT_TRUE(db.isOpen());
    EXPECT_TRUE(std::filesystem::exists(path));
    Statement mode = db.prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.step().isRow());
    EXPECT_EQ(mode.columnText(0), "wal");
}

TEST(DatabaseOpen, InMemoryDatabaseOpens) {
    Database db;
    ASSERT_TRUE(db.open(":memory:"));
    EXPECT_TRUE(db.exec("CREATE TABLE t (a)"));
}

TEST(DatabaseOpen, FailureCarriesErrorTextAndDropsTheHandle) {
    const auto home = plenvio_test::home();
    {
        std::ofstream junk(home / "junk.sqlite", std::ios::binary);
        junk << std::string(4096, 'x');
    }
    std::filesystem::create_directory(home / "folder");
    struct Case {
        const char* name;
        std::string path;
        int code;
    };
    const Case cases[] = {
        {"missing folder", (home / "no" / "such" / "db.sqlite").string(), SQLITE_CANTOPEN},
        {"a folder", (home / "folder").string(), SQLITE_CANTOPEN},
        {"not a database", (home / "junk.sqlite").string(), SQLITE_NOTADB},
        {"NUL in path", (home / "a").string() + std::string(1, '\0') + "b", SQLITE_CANTOPEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database db;
        SqlResult opened = db.open(c.path);
        EXPECT_FALSE(opened);
        EXPECT_EQ(opened.code(), c.code);
        EXPECT_FALSE(opened.message().empty());
        EXPECT_EQ(db.lastErrorMessage(), opened.message());
        EXPECT_FALSE(db.isOpen());
        // Everything after a failed open fails cleanly.
        Statement s = db.prepare("SELECT 1");
        EXPECT_FALSE(s);
        EXPECT_FALSE(s.step());
        EXPECT_FALSE(db.exec("CREATE TABLE t (a)"));
        EXPECT_TRUE(db.close());
    }
    EXPECT_FALSE(std::filesystem::exists(home / "a"));
}

TEST_F(DatabaseConnection, ExecRunsScriptsAndReportsErrors) {
    run("CREATE TABLE t (a integer);INSERT INTO t (a) VALUES (1);INSERT INTO t (a) VALUES (2);");
    EXPECT_EQ(count("t"), 2);

    SqlResult bad = db_.exec("create tabel x (a)");
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.code(), SQLITE_ERROR);
    EXPECT_NE(bad.message().find("syntax error"), std::string::npos) << bad.message();
    EXPECT_EQ(db_.lastErrorMessage(), bad.message());
    EXPECT_EQ(db_.lastErrorCode(), SQLITE_ERROR);
}

TEST_F(DatabaseConnection, ChangesCountsRowsOfTheLastWrite) {
    run("CREATE TABLE t (a integer);INSERT INTO t VALUES (1),(2),(3),(4);");
    run("UPDATE t SET a=a+10 WHERE a<4");
    EXPECT_EQ(db_.changes(), 3);
    Statement del = db_.prepare("DELETE FROM t WHERE a=?");
    del.bindInt64(1, 4);
    EXPECT_TRUE(del.execute().isDone());
    EXPECT_EQ(db_.changes(), 1);
}

TEST_F(DatabaseConnection, TransactionRollsBackUnlessCommitted) {
    run("CREATE TABLE t (a integer)");
    {
        Transaction tx(db_);
        ASSERT_TRUE(tx.active()) << tx.beginResult().message();
        EXPECT_TRUE(db_.inTransaction());
        run("INSERT INTO t VALUES (1)");
        EXPECT_EQ(count("t"), 1);
    }  // not committed
    EXPECT_FALSE(db_.inTransaction());
    EXPECT_EQ(count("t"), 0);

    {
        Transaction tx(db_);
        run("INSERT INTO t VALUES (2)");
        EXPECT_TRUE(tx.rollback());
        EXPECT_FALSE(tx.active());
    }
    EXPECT_EQ(count("t"), 0);

    {
        Transaction tx(db_);
        run("INSERT INTO t VALUES (3)");
        SqlResult committed = tx.commit();
        EXPECT_TRUE(committed) << committed.message();
        EXPECT_FALSE(tx.commit());  // only once
    }
    EXPECT_EQ(count("t"), 1);

    // The rows are in the file, not just in this connection.
    Database other;
    ASSERT_TRUE(other.open(path_));
    Statement s = other.prepare("SELECT a FROM t");
    ASSERT_TRUE(s.step().isRow());
    EXPECT_EQ(s.columnInt64(0), 3);
}

TEST_F(DatabaseConnection, BeginInsideATransactionFails) {
    Transaction tx(db_);
    ASSERT_TRUE(tx.active());
    Transaction inner(db_);
    EXPECT_FALSE(inner.active());
    EXPECT_FALSE(inner.beginResult().message().empty());
    EXPECT_TRUE(db_.inTransaction());  // the outer one is untouched
}

TEST_F(DatabaseConnection, ReadOnlyConnectionRefusesWrites) {
    run("CREATE TABLE t (a integer)");
    Database reader;
    SqlResult opened = reader.open(path_, Database::OpenMode::ReadOnly);
    ASSERT_TRUE(opened) << opened.message();
    Statement insert = reader.prepare("INSERT INTO t (a) VALUES (1)");
    ASSERT_TRUE(insert);
    platform::InsertResult r = insert.insert();
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.rowId);
    EXPECT_EQ(r.result.code(), SQLITE_READONLY);
    EXPECT_EQ(count("t"), 0);
}

// Work set for the next statement runs once, before whatever statement comes next (a step of
// a prepared statement or an exec), so that statement finds it done.
TEST_F(DatabaseConnection, WorkSetForTheNextStatementRunsOnceBeforeIt) {
    run("CREATE TABLE t (a integer)");
    int runs = 0;
    db_.setBeforeNextStatement([&] {
        ++runs;
        // The work's own statements do not run it again.
        ASSERT_TRUE(db_.exec("INSERT INTO t VALUES (1)"));
    });
    EXPECT_EQ(runs, 0);
    Statement s = db_.prepare("SELECT count(*) FROM t");  // preparing is not running
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(s.step().isRow());
    EXPECT_EQ(s.columnInt64(0), 1);  // the insert came first
    EXPECT_EQ(runs, 1);
    run("INSERT INTO t VALUES (2)");
    EXPECT_EQ(runs, 1);

    db_.setBeforeNextStatement([&] { ++runs; });
    run("INSERT INTO t VALUES (3)");
    EXPECT_EQ(runs, 2);
    db_.setBeforeNextStatement([&] { ++runs; });
    db_.runBeforeNextStatement();
    db_.runBeforeNextStatement();
    EXPECT_EQ(runs, 3);
}

// Deferred syncs switch the connection to NORMAL and back, nest, leave a transaction's level
// alone, and owe a sync only after a commit that changed rows; the sync pays it.
TEST_F(DatabaseConnection, DeferredSyncsAreOwedUntilTheLogIsSynced) {
    run("CREATE TABLE t (a integer)");
    auto level = [&] {
        Statement s = db_.prepare("PRAGMA synchronous");
        return s.step().isRow() ? s.columnInt64(0) : -1;
    };
    const int64_t full = level();
    ASSERT_GT(full, 1) << "the store opens syncing every commit";
    ASSERT_TRUE(db_.deferSyncs(true));
    EXPECT_EQ(level(), 1);
    ASSERT_TRUE(db_.deferSyncs(true));
    ASSERT_TRUE(db_.deferSyncs(false));
    EXPECT_EQ(level(), 1);  // still inside the outer call
    ASSERT_TRUE(db_.deferSyncs(false));
    EXPECT_EQ(level(), full);
    EXPECT_FALSE(db_.isSyncOwed());  // nothing was written

    ASSERT_TRUE(db_.deferSyncs(true));
    run("INSERT INTO t VALUES (1)");
    ASSERT_TRUE(db_.deferSyncs(false));
    EXPECT_TRUE(db_.isSyncOwed());
    EXPECT_TRUE(db_.syncLog());
    EXPECT_FALSE(db_.isSyncOwed());

    {
        Transaction tx(db_);
        ASSERT_TRUE(db_.deferSyncs(true));  // the level cannot change inside a transaction
        run("INSERT INTO t VALUES (2)");
        ASSERT_TRUE(db_.deferSyncs(false));
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_EQ(level(), full);

    // What a deferred commit wrote is in the file for every other connection.
    Database other;
    ASSERT_TRUE(other.open(path_));
    Statement s = other.prepare("SELECT count(*) FROM t");
    ASSERT_TRUE(s.step().isRow());
    EXPECT_EQ(s.columnInt64(0), 2);
}

// A commit that leaves the write-ahead log past its size does not copy the log into the file
// itself: that waits for the main loop's idle moment. Deferred syncs ask for none (their sync
// copies it), and closing copies what is left, so the file alone then holds every row.
TEST_F(DatabaseConnection, TheLogIsCopiedIntoTheFileWhenIdleNotInsideTheCommit) {
    platform::Clock::set(1000);
    auto& loop = platform::RunLoop::main();
    run("CREATE TABLE t (b blob)");
    loop.advance(1);
    // Some 1,200 pages in one commit, past the log's 1,000.
    const std::string fill =
        "INSERT INTO t SELECT zeroblob(8000) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
        "WHERE i < 600) SELECT i FROM n)";
    auto fileSize = [&] { return std::filesystem::file_size(path_); };
    const auto empty = fileSize();
    run(fill);
    EXPECT_EQ(fileSize(), empty) << "the commit waited for the checkpoint";
    loop.runUntilIdle();
    EXPECT_EQ(fileSize(), empty);
    loop.advance(1);
    const auto copied = fileSize();
    EXPECT_GT(copied, empty + 4'000'000);

    ASSERT_TRUE(db_.deferSyncs(true));
    run(fill);
    ASSERT_TRUE(db_.deferSyncs(false));
    loop.advance(1);
    EXPECT_EQ(fileSize(), copied) << "a deferred commit asked for a checkpoint";
    ASSERT_TRUE(db_.syncLog());
    const auto synced = fileSize();
    EXPECT_GT(synced, copied + 4'000'000);

    run(fill);
    ASSERT_TRUE(db_.close());
    EXPECT_GT(std::filesystem::file_size(path_), synced + 4'000'000);
    EXPECT_FALSE(std::filesystem::exists(path_ + "-wal"));
    loop.advance(1);  // the idle piece finds the connection closed
}

namespace {

// The log's ceiling in bytes: four times the pages past which the idle checkpoint is asked
// for (SQLite's 1,000), each page with its frame's header, and the log's header.
int64_t logCeiling(Database& db) {
    Statement size = db.prepare("PRAGMA page_size");
    EXPECT_TRUE(size.step().isRow());
    return 32 + 4 * 1000 * (size.columnInt64(0) + 24);
}

int64_t logSize(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path + "-wal", ec);
    return ec ? 0 : static_cast<int64_t>(size);
}

}  // namespace

// One-row commits with no idle moment (a job holding the model, a loop kept busy): each commit
// that leaves the log past its ceiling copies it into the file at once, as SQLite's own
// checkpoint does, and the log starts anew: it never grows past the ceiling, with deferred
// syncs too. The rows are all there for another connection.
TEST_F(DatabaseConnection, TheLogStaysWithinItsCeilingWhenTheLoopNeverIdles) {
    // Nothing here waits for the disk: the test is about the log's size, not its syncs.
    run("PRAGMA synchronous=OFF");
    run("CREATE TABLE t (id INTEGER PRIMARY KEY, b BLOB)");
    const int64_t ceiling = logCeiling(db_);
    const std::vector<std::uint8_t> row(4096, 0x5a);
    Statement insert = db_.prepare("INSERT INTO t (b) VALUES (?)");
    int64_t largest = 0;
    constexpr int kCommits = 6000;  // some 18,000 pages of log, past four ceilings
    for (int i = 0; i < kCommits; ++i) {
        if (i == kCommits / 2) {
            ASSERT_TRUE(db_.deferSyncs(true));
        }
        ASSERT_TRUE(insert.reset());
        ASSERT_TRUE(insert.bindBlob(1, row));
        ASSERT_TRUE(insert.execute()) << i;
        largest = std::max(largest, logSize(path_));
    }
    ASSERT_TRUE(db_.deferSyncs(false));
    // A commit past the ceiling may add its own pages once more before the log starts anew.
    EXPECT_LE(largest, ceiling + 8 * 4120) << "the log grew past its ceiling";
    EXPECT_GT(std::filesystem::file_size(path_), 20'000'000u) << "the rows were copied into the file";
    Database other;
    ASSERT_TRUE(other.open(path_, Database::OpenMode::ReadOnly));
    Statement rows = other.prepare("SELECT count(*) FROM t");
    ASSERT_TRUE(rows.step().isRow());
    EXPECT_EQ(rows.columnInt64(0), kCommits);
}

// A write that fails for room (a full disk) leaves what it wrote in the log, which then holds
// the disk's last room: once its transaction has ended the log is copied into the file and cut
// to nothing, so that every write after it (of this file or any other) finds the room again.
// While another connection still reads the log, the end of the next own write does it. The file
// stays this connection's own: its close vouches for it.
TEST(DatabaseLogRoom, AWriteThatFailsForRoomGivesTheLogsRoomBackOnceItEnds) {
    enum class Way { Alone, InATransaction, WhileAnotherReads };
    const std::pair<Way, const char*> cases[] = {{Way::Alone, "a statement alone"},
                                                 {Way::InATransaction, "in a transaction rolled back"},
                                                 {Way::WhileAnotherReads, "while another connection reads the log"}};
    constexpr int64_t kRoom = 512 * 1024;
    const std::string fill =
        "INSERT INTO t SELECT zeroblob(4000) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
        "WHERE i < 1000) SELECT i FROM n)";
    for (const auto& [way, what] : cases) {
        SCOPED_TRACE(what);
        const std::string path = (plenvio_test::home() / ("room-" + std::to_string(int(way)) + ".sqlite")).string();
        plenvio_test::FaultyDisk disk;
        Database db;
        ASSERT_TRUE(db.open(path));
        ASSERT_TRUE(db.exec("CREATE TABLE t (b BLOB); INSERT INTO t VALUES (x'00');"));
        // A commit waiting in the log, of a page the file holds (the checkpoint finds room for it).
        ASSERT_TRUE(db.emptyLog());
        ASSERT_TRUE(db.exec("UPDATE t SET b=x'01'"));
        Database other;
        Statement reading;
        if (way == Way::WhileAnotherReads) {
            // Its snapshot takes the log's frames: the log cannot start anew under it.
            ASSERT_TRUE(other.open(path, Database::OpenMode::ReadOnly));
            reading = other.prepare("SELECT b FROM t");
            ASSERT_TRUE(reading.step().isRow());
        }
        disk.setRoom(kRoom);
        if (way == Way::InATransaction) {
            ASSERT_TRUE(db.begin());
        }
        const SqlResult failed = db.exec(fill);
        EXPECT_EQ(failed.code(), SQLITE_FULL) << failed.message();
        if (db.inTransaction()) {
            EXPECT_GT(logSize(path), kRoom / 2) << "the transaction still open keeps what it wrote";
            ASSERT_TRUE(db.rollback());
        }
        if (way == Way::WhileAnotherReads) {
            EXPECT_GT(logSize(path), kRoom / 2) << "the reader keeps the log";
            ASSERT_TRUE(reading.reset());
            ASSERT_TRUE(db.exec("INSERT INTO t VALUES (x'01')"));
        }
        EXPECT_EQ(logSize(path), 0) << "the room the failed write took is back";
        ASSERT_TRUE(db.exec("INSERT INTO t VALUES (x'02')"));
        Statement rows = db.prepare("SELECT count(*) FROM t");
        ASSERT_TRUE(rows.step().isRow());
        EXPECT_EQ(rows.columnInt64(0), way == Way::WhileAnotherReads ? 3 : 2);
        rows = Statement();
        reading = Statement();
        ASSERT_TRUE(other.close());
        ASSERT_TRUE(db.close());
        EXPECT_TRUE(db.filesAsLastWritten().has_value()) << "no other program's write";
    }
}

// One transaction larger than the ceiling grows the log past it; its commit copies the log at
// once, and the next commit, which starts the log anew, cuts it back to the ceiling. A
// transaction that does not commit leaves its pages in the log until emptyLog() cuts it to nothing.
TEST_F(DatabaseConnection, ALogGrownPastItsCeilingIsCutBackAndEmptyLogGivesItsRoomBack) {
    run("PRAGMA synchronous=OFF");
    run("CREATE TABLE t (b BLOB)");
    const int64_t ceiling = logCeiling(db_);
    // Some 6,000 pages in one transaction.
    const std::string fill =
        "INSERT INTO t SELECT zeroblob(4000) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
        "WHERE i < 6000) SELECT i FROM n)";
    run(fill);
    const int64_t grown = logSize(path_);
    EXPECT_GT(grown, ceiling);
    run("INSERT INTO t VALUES (x'01')");
    EXPECT_LE(logSize(path_), ceiling);

    run("BEGIN");
    run(fill);
    run("ROLLBACK");
    EXPECT_GT(logSize(path_), ceiling) << "what the rolled back transaction wrote stays in the log";
    ASSERT_TRUE(db_.emptyLog());
    EXPECT_EQ(logSize(path_), 0);
    EXPECT_EQ(count("t"), 6001);
    run("INSERT INTO t VALUES (x'02')");
    EXPECT_EQ(count("t"), 6002);
}
