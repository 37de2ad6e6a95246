// A store file damaged from outside, as the connection meets it: every failure that says the file
// is damaged reaches the connection's one handler, the check of every page sees what the check at
// open sees from a thread of its own, and the file is vouched for only as this connection wrote it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/database/Database.h"
#include "platform/foundation/database/PageCheck.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/common/FaultyDisk.h"
#include "tests/common/TestHome.h"

using platform::Database;
using platform::SqlResult;

namespace {

namespace fs = std::filesystem;

constexpr int64_t kPage = 4096;

// A store of one table, t, over some 40 pages, closed (no log beside it).
std::string makeStore(const std::string& name) {
    const std::string path = (plenvio_test::home() / name).string();
    Database db;
    EXPECT_TRUE(db.open(path));
    EXPECT_TRUE(db.exec("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT); CREATE INDEX t_b ON t(b);"));
    EXPECT_TRUE(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<200) "
                        "INSERT INTO t SELECT i, printf('%0500d', i) FROM n;"));
    EXPECT_TRUE(db.close());
    return path;
}

// Junk over the middle of page `page` (1-based), past the file's header, through a file handle
// of its own.
void damagePage(const std::string& path, int64_t page) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((page - 1) * kPage + (page == 1 ? 100 : 8));
    const std::string junk(kPage / 2, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

int64_t rootPageOf(const std::string& path, const std::string& name) {
    Database db;
    EXPECT_TRUE(db.open(path, Database::OpenMode::ReadOnly));
    platform::Statement st = db.prepare("SELECT rootpage FROM sqlite_master WHERE name='" + name + "'");
    return st.step().isRow() ? st.columnInt64(0) : 0;
}

// Rebuilds the store to move its free pages to its end at each commit (auto_vacuum), then writes
// `count` as its number of free pages (the header's field at offset 36) through a file handle of
// its own.
void autoVacuumWithFreePages(const std::string& path, uint32_t count) {
    {
        Database db;
        ASSERT_TRUE(db.open(path));
        ASSERT_TRUE(db.exec("PRAGMA auto_vacuum=FULL; VACUUM;"));
    }
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(36);
    const char bytes[4] = {static_cast<char>(count >> 24), static_cast<char>(count >> 16),
                           static_cast<char>(count >> 8), static_cast<char>(count)};
    f.write(bytes, 4);
}

// Another connection adds a schema entry that does not parse, and moves the schema's version so
// that every other connection reads the schema again.
void breakSchemaElsewhere(const std::string& path) {
    Database other;
    ASSERT_TRUE(other.open(path));
    ASSERT_TRUE(other.exec("PRAGMA writable_schema=ON; "
                           "INSERT INTO sqlite_master VALUES ('table', 'broken', 'broken', 0, 'CREATE TABLE broken (');"));
    int64_t version = 0;
    {
        platform::Statement st = other.prepare("PRAGMA schema_version");
        ASSERT_TRUE(st.step().isRow());
        version = st.columnInt64(0);
    }
    ASSERT_TRUE(other.exec("PRAGMA schema_version=" + std::to_string(version + 1)));
}

TEST(DatabaseDamage, EveryResultThatSaysDamageReachesTheHandler) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
        std::function<SqlResult(Database&)> meet;
    };
    const std::vector<Case> cases = {
        {"a read of a damaged page", [](const std::string& p) { damagePage(p, rootPageOf(p, "t")); },
         [](Database& db) {
             platform::Statement st = db.prepare("SELECT max(a), sum(length(b)) FROM t NOT INDEXED");
             return st.step();
         }},
        {"a write into a damaged index", [](const std::string& p) { damagePage(p, rootPageOf(p, "t_b")); },
         [](Database& db) { return db.exec("UPDATE t SET b='changed' WHERE a=100"); }},
        // A count of free pages past the file's size: an update in place never reads it, the
        // commit that moves free pages to the end does.
        {"a commit", [](const std::string& p) { autoVacuumWithFreePages(p, 1u << 30); },
         [](Database& db) {
             EXPECT_TRUE(db.begin());
             EXPECT_TRUE(db.exec("UPDATE t SET b=b WHERE a=100"));
             return db.commit();
         }},
        // Another program leaves a schema entry that does not parse: the prepare that finds the
        // schema changed reads it anew and fails.
        {"a prepare", [](const std::string&) {},
         [](Database& db) {
             breakSchemaElsewhere(db.path());
             return db.prepare("SELECT * FROM broken").prepareResult();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = makeStore(std::string("damage-") + std::to_string(&c - cases.data()) + ".sqlite");
        c.damage(path);
        Database db;
        ASSERT_TRUE(db.open(path));
        std::vector<std::string> told;
        db.setDamageHandler([&](const SqlResult& r) { told.push_back(r.message()); });
        // A failure that does not say so is not told.
        EXPECT_FALSE(db.exec("SELECT * FROM no_such_table"));
        EXPECT_TRUE(told.empty());
        const SqlResult met = c.meet(db);
        EXPECT_TRUE(met.isDamage()) << met.message();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], met.message());
    }
}

TEST(DatabaseDamage, WritesRefusedNeverCommitWhatATransactionWroteBefore) {
    const std::string path = makeStore("refused.sqlite");
    Database db;
    ASSERT_TRUE(db.open(path));
    {
        platform::Transaction tx(db);
        ASSERT_TRUE(db.exec("INSERT INTO t VALUES (1000, 'before')"));
        ASSERT_TRUE(db.refuseWrites());
        EXPECT_FALSE(db.exec("INSERT INTO t VALUES (1001, 'after')"));
        const SqlResult committed = tx.commit();
        EXPECT_FALSE(committed);
        EXPECT_EQ(committed.code(), SQLITE_READONLY);
    }
    EXPECT_FALSE(db.inTransaction());
    platform::Statement st = db.prepare("SELECT count(*) FROM t WHERE a>=1000");
    ASSERT_TRUE(st.step().isRow());
    EXPECT_EQ(st.columnInt64(0), 0);
}

// Another connection on the file commits a row and closes: the commit waits in the log, since
// the connection it leaves open is not the file's last.
void commitElsewhere(const std::string& path) {
    Database other;
    ASSERT_TRUE(other.open(path));
    ASSERT_TRUE(other.exec("INSERT INTO t VALUES (5000, 'another program')"));
}

// Another program writes a frame of the write-ahead log (its page, as it finds it) through a file
// handle of its own: no commit and no write of the file, only the log changed under the
// connection, whose next checkpoint would copy whatever the frame then holds into the file.
void rewriteLogFrame(const std::string& path) {
    constexpr std::streamoff kLogHeader = 32, kFrameHeader = 24;
    std::fstream f(path + "-wal", std::ios::in | std::ios::out | std::ios::binary);
    std::string page(kPage, '\0');
    f.seekg(kLogHeader + kFrameHeader);
    ASSERT_TRUE(f.read(page.data(), kPage)) << "the log holds a frame";
    f.seekp(kLogHeader + kFrameHeader);
    f.write(page.data(), kPage);
}

// Another program puts a byte at the end of the log (one that holds no frame yet).
void appendToLog(const std::string& path) {
    std::ofstream(path + "-wal", std::ios::binary | std::ios::app) << '\x5a';
}

// The file as the connection left it, stat for stat, and nothing once another program wrote it
// or its log between two of the connection's own writes of them (the commits, the idle
// checkpoint and the close's write over it later).
TEST(DatabaseDamage, TheFileIsVouchedForOnlyAsThisConnectionWroteIt) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> between;
        bool vouched;
    };
    const std::vector<Case> cases = {
        {"own writes only", [](const std::string&) {}, true},
        {"a page written into the file", [](const std::string& p) { damagePage(p, rootPageOf(p, "t_b")); }, false},
        // Only in the log: the checkpoint would copy it into the file as this connection's own.
        {"another connection's commit through the log", commitElsewhere, false},
        {"a frame of the log written by another program", rewriteLogFrame, false},
        // Opening the log gives it its owner again when the process runs as root: no write.
        {"another connection reading", [](const std::string& p) { EXPECT_GT(rootPageOf(p, "u"), 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = makeStore(std::string("vouched-") + std::to_string(&c - cases.data()) + ".sqlite");
        Database db;
        ASSERT_TRUE(db.open(path));
        ASSERT_TRUE(db.exec("CREATE TABLE u (x TEXT)"));
        c.between(path);
        // Past a thousand pages of log: once the loop is idle the log is checkpointed into the
        // file, one of the connection's own writes of it.
        const auto before = fs::file_size(path);
        ASSERT_TRUE(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000) "
                            "INSERT INTO u SELECT printf('%02000d', i) FROM n;"));
        platform::RunLoop::main().runUntilIdle();
        platform::RunLoop::main().advance(5);
        EXPECT_GT(fs::file_size(path), before);
        ASSERT_TRUE(db.close());
        const auto left = db.filesAsLastWritten();
        EXPECT_EQ(left.has_value(), c.vouched);
        if (left) {
            EXPECT_TRUE(left->file == *platform::FileState::of(path));
            EXPECT_FALSE(left->log) << "the close removed the log";
        }
    }
}

// An own write that fails as a full disk fails is still this connection's own: SQLite then drops
// its page cache, which moves PRAGMA data_version as another connection's commit would, yet the
// connection vouches for the file as it left it. Another connection's commit after the failure
// is still found.
TEST(DatabaseDamage, AnOwnWriteThatFailsOnAFullDiskIsNoOtherProgramsWrite) {
    for (const bool committedElsewhere : {false, true}) {
        SCOPED_TRACE(committedElsewhere);
        const std::string path = makeStore(committedElsewhere ? "full-then-other.sqlite" : "full.sqlite");
        plenvio_test::FaultyDisk disk;
        Database db;
        ASSERT_TRUE(db.open(path));
        // A cache of a few pages: the insert spills pages into the log before its commit, and
        // a spill that fails leaves SQLite's cache to be dropped.
        ASSERT_TRUE(db.exec("PRAGMA cache_size=5"));
        disk.setFull(true);
        const SqlResult failed = db.exec("INSERT INTO t SELECT a + 1000, b FROM t");
        EXPECT_EQ(failed.code(), SQLITE_FULL) << failed.message();
        disk.setFull(false);
        if (committedElsewhere) commitElsewhere(path);
        ASSERT_TRUE(db.exec("UPDATE t SET b='after' WHERE a=1"));
        ASSERT_TRUE(db.close());
        EXPECT_EQ(db.filesAsLastWritten().has_value(), !committedElsewhere);
    }
}

// A start looks at the file on a connection of its own and closes it; the connection that then
// writes it vouches for it only as that look found it and its log. Writes by another program
// while the look runs, or between its close and the next open, are not this program's.
TEST(DatabaseDamage, TheNextConnectionVouchesOnlyForTheFileAsTheLookFoundIt) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> whileLooking, afterLooking;
        bool vouched;
    };
    const auto none = [](const std::string&) {};
    const auto damageIndex = [](const std::string& p) { damagePage(p, rootPageOf(p, "t_b")); };
    const std::vector<Case> cases = {
        {"nothing else", none, none, true},
        {"a page written while it looks", damageIndex, none, false},
        {"another connection's commit while it looks", commitElsewhere, none, false},
        {"a page written between its close and the open", none, damageIndex, false},
        {"the log written while it looks", appendToLog, none, false},
        {"the log written between its close and the open", none, appendToLog, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = makeStore(std::string("looked-") + std::to_string(&c - cases.data()) + ".sqlite");
        const auto found = platform::StoreFiles::of(path);
        std::optional<platform::StoreFiles> looked;
        {
            Database look;
            ASSERT_TRUE(look.open(path, Database::OpenMode::ReadOnly, found));
            EXPECT_EQ(look.pageDamage(), "");
            c.whileLooking(path);
            ASSERT_TRUE(look.close());
            looked = look.filesAsLastWritten();
        }
        c.afterLooking(path);
        Database db;
        ASSERT_TRUE(db.open(path, Database::OpenMode::ReadWriteCreate, looked));
        ASSERT_TRUE(db.exec("CREATE TABLE u (x TEXT)"));
        ASSERT_TRUE(db.close());
        EXPECT_EQ(db.filesAsLastWritten().has_value(), c.vouched);
    }
}

// Waits for the check's verdict; nothing when it tells none.
struct Verdict {
    std::mutex mutex;
    std::vector<std::string> found;
    platform::PageCheck::Found sink() {
        return [this](const std::string& damage) {
            std::lock_guard<std::mutex> lock(mutex);
            found.push_back(damage);
        };
    }
};

TEST(PageCheck, SeesWhatTheCheckAtOpenSeesWithoutTheProcessLock) {
    const std::string sound = makeStore("sound.sqlite"), damaged = makeStore("damaged.sqlite");
    damagePage(damaged, rootPageOf(damaged, "t_b"));
    // The check takes no part in the process's database lock: it ends while this thread holds it.
    platform::DatabaseLock held;
    for (const auto& [path, isSound] : {std::pair{sound, true}, std::pair{damaged, false}}) {
        SCOPED_TRACE(path);
        Verdict verdict;
        platform::PageCheck check(path, verdict.sink());
        check.wait();
        ASSERT_EQ(verdict.found.size(), 1u);
        EXPECT_EQ(verdict.found[0].empty(), isSound) << verdict.found[0];
        if (!isSound) {
            EXPECT_NE(verdict.found[0].find("Page"), std::string::npos) << verdict.found[0];
        }
    }
    // A file that is not there proves nothing either way: no verdict.
    Verdict none;
    platform::PageCheck missing((plenvio_test::home() / "missing.sqlite").string(), none.sink());
    missing.wait();
    EXPECT_TRUE(none.found.empty());
}

// Stopped at any moment, it tells nothing and is gone at once; a large store's check is cut
// short in the middle.
TEST(PageCheck, AStopEndsItAtOnceAndTellsNothing) {
    const std::string path = (plenvio_test::home() / "large.sqlite").string();
    {
        Database db;
        ASSERT_TRUE(db.open(path));
        ASSERT_TRUE(db.exec("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT); CREATE INDEX t_b ON t(b);"));
        ASSERT_TRUE(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000) "
                            "INSERT INTO t SELECT i, printf('%0200d', i) FROM n;"));
    }
    for (const int afterMs : {0, 20}) {
        SCOPED_TRACE(afterMs);
        Verdict verdict;
        platform::PageCheck check(path, verdict.sink());
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        const auto start = std::chrono::steady_clock::now();
        check.stop();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        // Either it had ended with its verdict, or it tells nothing.
        EXPECT_LE(verdict.found.size(), 1u);
        if (!verdict.found.empty()) {
            EXPECT_EQ(verdict.found[0], "");
        }
    }
}

}  // namespace
