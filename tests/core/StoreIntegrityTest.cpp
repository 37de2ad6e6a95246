// Stores that are not what a current, healthy store is: left by an interrupted first start,
// damaged, written by a newer version, or holding rows this version cannot read. None of
// them is written over; the unfinished one is completed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/AppDelegate_Base.h"
#include "core/DatabaseSchema.h"
#include "core/StoreStamp.h"
#include "core/kivDiagramm.h"
#include "navigation/kivListItem.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/Reset.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ReadFaults.h"

using coretest::columnsOf;
using coretest::exec;
using coretest::scalar;
using coretest::text;

namespace {

namespace fs = std::filesystem;

// Runs the base part of a start with the clock fixed, and makes no first content: the tests here
// build the diagrams they need. Saving is allowed as the last step, after the state is loaded, so
// the save calls of a test can follow at once.
std::shared_ptr<AppDelegate_Base> launchStore() {
    platform::Clock::set(coretest::kNow);
    auto d = AppDelegate_Base::create();
    d->beginBaseLaunch();
    d->loadState();
    d->setIsCanSave(true);
    return d;
}

// Reads in binary, so two results can be compared byte for byte. A file that cannot be opened
// gives an empty string, not a failure.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes a store with a diagram of `objects` objects through the application, then closes it,
// so the file on disk holds everything (no write-ahead log left).
void makeStore(int objects) {
    {
        // The block ends d's life before the process state is reset below.
        auto d = launchStore();
        auto root = kivDiagramm::diagrammWithName("Desktop", platform::Rect{0, 0, 2000, 1500});
        for (int i = 0; i < objects; ++i) {
            auto o = makeRecord<kivProcess>("Object " + std::to_string(i), platform::Rect{10.0 * i, 10, 150, 100});
            // The padding makes the rows spread over many pages: 200 objects carry 60,000 bytes of
            // description, more than a dozen pages of 4096 bytes.
            o->setDescription(std::string(300, 'x'));
            root->addObject(o);
        }
        d->save();
        // An ASSERT in a helper leaves the helper alone; the test that called it goes on. The
        // message reads element 0 only when the check fails, that is, when there is one.
        ASSERT_TRUE(d->reportedErrors().empty()) << d->reportedErrors()[0];
    }
    platform::resetProcessState();
}

// Changes the file on a connection that lives for this call, without any application object. If
// the open fails, the change is not run and the failure is recorded.
void withFile(const std::function<void(platform::Database&)>& change) {
    platform::Database db;
    ASSERT_TRUE(db.open(AppDelegate_Base::applicationDatabase()).ok());
    change(db);
}

// Checks the tables the schema lists, column name by column name. Further tables in the file would
// pass unnoticed.
void expectCurrentSchema(platform::Database& db) {
    for (const auto& t : schema::currentTables()) {
        std::vector<std::string> expected;
        for (const auto& c : t.columns) expected.push_back(c.name);
        auto present = columnsOf(db, t.name);
        // Both lists are sorted because the order of columns is no part of the check: a column
        // added to an existing table comes last there, wherever the schema lists it.
        std::sort(expected.begin(), expected.end());
        std::sort(present.begin(), present.end());
        EXPECT_EQ(present, expected) << t.name;
    }
    // Exactly one row: completing a store that already has its settings row must not add a second
    // one.
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM kiv_settings"), 1);
    EXPECT_EQ(scalar(db, "SELECT data_version FROM kiv_settings"), 18);
    // The same flag and version that a first start's settings row carries in the cases below.
    EXPECT_EQ(scalar(db, "SELECT settings_flags & 128 FROM kiv_settings"), 128);
}

TEST(InterruptedFirstStart, TheStoreIsCompletedAndWorks) {
    struct Case {
        const char* left;
        std::vector<std::string> statements;  // what the interrupted start had written
    };
    // Built from the current schema, so these tables stay complete when a column is added to it.
    // The short table in the last case is written by hand for the opposite reason.
    const std::string settings = schema::createStatement("kiv_settings", schema::table("kiv_settings").columns);
    const std::string objects = schema::createStatement("kiv_object", schema::table("kiv_object").columns);
    // From a file with nothing in it to one with a table that exists but lacks columns. In the
    // last case creating the missing tables is not enough: kiv_object has two columns and needs
    // the others added.
    const std::vector<Case> cases = {
        {"an empty file", {}},
        {"the settings table only", {settings}},
        {"the settings row and two tables",
         {settings, "insert into kiv_settings (settings_flags,data_version,start_diagram_id) values(128,18,0);",
          objects, schema::createStatement("kiv_link", schema::table("kiv_link").columns)}},
        {"a table short of columns", {settings, "create table kiv_object (object_id integer primary key,kiv_type integer);"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        // The process state goes first, then the files it may have had open. The log and its index
        // are removed with the store, since a log left from the case before does not belong to the
        // new file.
        platform::resetProcessState();
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(AppDelegate_Base::applicationDatabase() + suffix);
        fs::create_directories(fs::path(AppDelegate_Base::applicationDatabase()).parent_path());
        // Leaves a file of zero bytes, which SQLite opens as an empty database. The first case
        // stops here, as no connection is opened for an empty list of statements.
        std::ofstream(AppDelegate_Base::applicationDatabase()).close();
        if (!c.statements.empty()) {
            withFile([&](platform::Database& db) {
                for (const auto& sql : c.statements) exec(db, sql);
            });
        }

        auto d = launchStore();
        EXPECT_TRUE(d->reportedErrors().empty()) << d->reportedErrors()[0];
        // The file exists, and in one case has its settings row, yet it counts as a first launch:
        // none of the cases holds an object.
        EXPECT_TRUE(d->isFirstLaunch()) << "the first content is made again";
        EXPECT_FALSE(d->isReadOnly());
        expectCurrentSchema(d->database());

        auto root = kivDiagramm::diagrammWithName("Desktop", platform::Rect{0, 0, 100, 100});
        root->addObject(makeRecord<kivProcess>("A", platform::Rect{0, 0, 10, 10}));
        d->save();
        EXPECT_TRUE(d->reportedErrors().empty()) << d->reportedErrors()[0];
        // Two rows for one object, because the diagram is itself a row of kiv_object.
        EXPECT_EQ(scalar(d->database(), "SELECT count(*) FROM kiv_object"), 2);
    }
}

// The counterpart of the test above: with objects in the store, a missing table is made again and
// the start is no first launch.
TEST(InterruptedFirstStart, AStoreWithObjectsIsKeptAndGetsItsLostTables) {
    makeStore(3);
    withFile([](platform::Database& db) { exec(db, "drop table kiv_location;"); });
    auto d = launchStore();
    EXPECT_FALSE(d->isFirstLaunch());
    EXPECT_TRUE(d->reportedErrors().empty()) << d->reportedErrors()[0];
    expectCurrentSchema(d->database());
    // The three objects and the row of their diagram.
    EXPECT_EQ(scalar(d->database(), "SELECT count(*) FROM kiv_object"), 4);
}

TEST(KilledProcess, ItsStoreOpensNormallyWithWhatItCommitted) {
    makeStore(1);
    const std::string file = AppDelegate_Base::applicationDatabase();
    // makeStore has closed its store by now. That matters because an SQLite connection must not be
    // carried over a fork; the child opens its own.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Commits one row and dies without closing: the log and its index stay behind.
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        int rc = sqlite3_exec(db, "insert into kiv_object (kiv_type,diagramm_id,name) values (100,1,'Last edit');",
                              nullptr, nullptr, nullptr);
        // _exit runs no destructors or exit handlers, so the connection is never closed and the
        // log is not copied into the file, as the last close would do. It also keeps the child
        // from running on into the rest of the tests. The exit code tells the parent whether the
        // row was committed.
        _exit(rc == SQLITE_OK ? 0 : 1);
    }
    int status = 0;
    // Waits until the child is gone, and its file locks with it, before the store is opened again.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Without the log the test would prove nothing: the committed row has to be read back from
    // there.
    ASSERT_TRUE(fs::exists(file + "-wal"));

    auto d = launchStore();
    EXPECT_TRUE(d->reportedErrors().empty()) << d->reportedErrors()[0];
    EXPECT_FALSE(d->isReadOnly());
    EXPECT_FALSE(d->isFirstLaunch());
    // One row exactly: the commit is neither lost nor applied twice.
    EXPECT_EQ(scalar(d->database(), "SELECT count(*) FROM kiv_object WHERE name='Last edit'"), 1);
}

// A sync tool's damage: the middle of the objects' first page overwritten.
void damageObjectsPage(const fs::path& file) {
    // Asks SQLite where the table starts, lets go of the store, then writes past SQLite straight
    // into the file. The kiv_object table must exist, as both answers are used unchecked.
    int64_t page = 0, root = 0;
    withFile([&](platform::Database& db) {
        page = *scalar(db, "PRAGMA page_size");
        root = *scalar(db, "SELECT rootpage FROM sqlite_master WHERE name='kiv_object'");
    });
    platform::resetProcessState();
    // Opening for both reading and writing keeps the contents; writing alone would truncate the
    // file.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // Pages are numbered from 1. With pages of 4096 bytes and root page 3 the junk starts at 2 *
    // 4096 + 16 = 8208 and covers 2048 bytes. The 16 bytes passed over hold the page's header, so
    // it still looks like a table page while the cell pointers after it are junk.
    f.seekp((root - 1) * page + 16);
    const std::string junk(static_cast<size_t>(page / 2), '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

TEST(DamagedStore, IsFoundAtOpenKeptAsideAndNeverWritten) {
    makeStore(200);
    const fs::path file = AppDelegate_Base::applicationDatabase();
    // A page present in the log is read from there instead of the file, which would hide the
    // damage made next.
    ASSERT_FALSE(fs::exists(file.string() + "-wal") && fs::file_size(file.string() + "-wal") > 0);
    damageObjectsPage(file);
    // Taken after the damage and before the start: both the copy and the store are compared with
    // this state.
    const std::string damaged = bytesOf(file);

    auto d = launchStore();
    ASSERT_TRUE(d->isReadOnly());
    ASSERT_FALSE(d->reportedErrors().empty());
    // Plain words: the integrity check's own text goes to the log alone.
    EXPECT_EQ(d->reportedErrors()[0].rfind("The database file is damaged. It is opened read-only", 0), 0u)
        << d->reportedErrors()[0];
    EXPECT_EQ(d->reportedErrors()[0].find("***"), std::string::npos) << d->reportedErrors()[0];
    // The reason kept for the read-only state is the very text that was reported.
    EXPECT_EQ(d->readOnlyReason(), d->reportedErrors()[0]);
    const fs::path copy = file.parent_path() / "kivbase-damaged-1.sqlite";
    EXPECT_NE(d->reportedErrors()[0].find(copy.string()), std::string::npos) << d->reportedErrors()[0];
    // The copy is of the file as it was found, damage included.
    EXPECT_EQ(bytesOf(copy), damaged);

    // Saving changes nothing in the file, keeps the edits marked and says it did not save them.
    auto diagram = kivDiagramm::diagrammWithName("New", platform::Rect{0, 0, 10, 10});
    // Drops the report of the damage, so the count below covers the two saves alone. Both together
    // may add one report.
    d->clearReportedErrors();
    EXPECT_FALSE(d->save());
    d->saveState();
    ASSERT_EQ(d->reportedErrors().size(), 1u) << d->reportedErrors()[0];
    EXPECT_EQ(d->reportedErrors()[0].rfind("Your changes to 1 diagram (New) are not saved: the database file is damaged.", 0), 0u)
        << d->reportedErrors()[0];
    EXPECT_TRUE(diagram->isNeedSave());
    // No row was inserted, so the diagram has not been given an id.
    EXPECT_EQ(diagram->kivID(), 0u);
    // The store is closed before the comparison, so a write made while closing would show as well.
    d.reset();
    platform::resetProcessState();
    EXPECT_EQ(bytesOf(file), damaged);
}

// A clean quit lets the next start pass over the page check only while the file is exactly as
// it was left: a sync tool's damage, even one that puts the file's size and modification time
// back, is found at the next start.
TEST(DamagedStore, IsFoundAfterACleanQuitEvenWithTheFileTimesPutBack) {
    makeStore(50);
    {
        auto d = launchStore();
        ASSERT_FALSE(d->isReadOnly());
        d->applicationWillTerminate();
    }
    platform::resetProcessState();
    const fs::path file = AppDelegate_Base::applicationDatabase();
    // Shows that the stamp was there before the damage; otherwise the check at the next start
    // would prove nothing about it.
    ASSERT_TRUE(storestamp::holds(file.string()));
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    damageObjectsPage(file);
    // Access and modification time can be set back, but not the change time: the system moves it
    // with the write and again with this call. The size stays too, since the junk replaced bytes
    // in place.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    ASSERT_EQ(fs::file_size(file), static_cast<uintmax_t>(before.st_size));

    auto d = launchStore();
    EXPECT_TRUE(d->isReadOnly());
    ASSERT_FALSE(d->reportedErrors().empty());
    EXPECT_EQ(d->reportedErrors()[0].rfind("The database file is damaged.", 0), 0u) << d->reportedErrors()[0];
    // Quitting a damaged store keeps no stamp: the next start checks again.
    d->applicationWillTerminate();
    EXPECT_FALSE(storestamp::holds(file.string()));
}

// A whole launch over a damaged store, three times: one copy kept of the one damaged file,
// and each start tells what is wrong once, in plain words, and no failed save after it.
TEST(DamagedStore, EachStartTellsItOnceAndTheFileIsCopiedOnce) {
    // `told` is a part of the first report, wherever it stands in the text.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        const char* told;
    };
    const Case cases[] = {
        {"damaged middle pages", damageObjectsPage, "The database file is damaged."},
        {"not a database",
         [](const fs::path& file) {
             // The store is let go before its file is replaced. The 8192 bytes of 'x' have no
             // SQLite header, so this fails as a file of the wrong kind, not as a bad page.
             platform::resetProcessState();
             std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
         },
         "file is not a database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::resetProcessState();
        // Removes the whole folder, so the damaged copy kept in the case before is not counted in
        // this one.
        fs::remove_all(fs::path(AppDelegate_Base::applicationDatabase()).parent_path());
        makeStore(200);
        const fs::path file = AppDelegate_Base::applicationDatabase();
        c.damage(file);
        const std::string damaged = bytesOf(file);
        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE(start);
            platform::Clock::set(coretest::kNow);
            auto d = AppDelegate_Base::create();
            // Goes through the whole base launch, unlike launchStore, and then through every way
            // of saving used here, so a report repeated by one of them is counted.
            d->applicationDidFinishLaunchingBase();
            d->save();
            d->saveState();
            d->applicationWillTerminate();
            ASSERT_TRUE(d->isReadOnly());
            // A reference into d, good until d.reset() at the end of this start.
            const auto& told = d->reportedErrors();
            ASSERT_FALSE(told.empty());
            EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
            // The advice on getting work back marks the report of the damage and must come once. A
            // failed read may add one report, but need not, as a start can end without one.
            int reads = 0, faults = 0;
            for (const auto& m : told) {
                EXPECT_EQ(m.find("Failed to save changes"), std::string::npos) << m;
                if (m.find("To get your work back") != std::string::npos) ++faults;
                if (m.rfind("Failed to read from the database", 0) == 0) ++reads;
            }
            EXPECT_EQ(faults, 1);
            EXPECT_LE(reads, 1);
            d.reset();
            platform::resetProcessState();
        }
        std::vector<std::string> copies;
        for (const auto& e : fs::directory_iterator(file.parent_path()))
            if (e.path().filename().string().rfind("kivbase-damaged-", 0) == 0 && e.path().extension() == ".sqlite")
                copies.push_back(e.path().filename().string());
        // Compares the whole list: a second copy made by the second or third start would fail
        // here.
        EXPECT_EQ(copies, std::vector<std::string>{"kivbase-damaged-1.sqlite"});
        EXPECT_EQ(bytesOf(file.parent_path() / "kivbase-damaged-1.sqlite"), damaged);
        EXPECT_EQ(bytesOf(file), damaged);
    }
}

TEST(DamagedStore, AStepThatFailsWhileLoadingStopsTheWrites) {
    coretest::ReadFaults faults;
    makeStore(3);
    // A damaged page met while the second object's row is read.
    coretest::ReadFaults::routeObjectNames(AppDelegate_Base::applicationDatabase());
    auto d = launchStore();
    ASSERT_FALSE(d->isReadOnly());
    d->clearReportedErrors();  // the view takes no indexes
    // Armed after the launch, so the start itself reads without a fault and the store is still
    // writable when the load begins.
    faults.arm(SQLITE_CORRUPT, "Object 1");
    auto root = kivDiagramm::loadByID(1);
    ASSERT_TRUE(root);
    // The load gives back a partial diagram, not null, which is why the save further down matters.
    EXPECT_LT(root->kivObjects().size(), 3u);
    // The store is marked as the step fails, then the read tells its own failure.
    ASSERT_EQ(d->reportedErrors().size(), 2u) << d->reportedErrors()[0];
    ASSERT_TRUE(d->isReadOnly());
    EXPECT_EQ(d->reportedErrors()[0], *d->readOnlyReason());
    EXPECT_EQ(d->reportedErrors()[1], "Failed to read from the database with message 'database disk image is malformed'.");
    EXPECT_TRUE(fs::exists(fs::path(AppDelegate_Base::applicationDatabase()).parent_path() / "kivbase-damaged-1.sqlite"));

    // The partial diagram is not saved over the rows it could not read.
    root->kivObjects()[0]->setName("Edited");
    // Marks the object as changed, so the save has something it would write if writes were still
    // allowed.
    root->kivObjects()[0]->setIsNeedSave(true);
    d->save();
    // Looks in object_rows, where the rows are kept once the names are routed.
    EXPECT_EQ(scalar(d->database(), "SELECT count(*) FROM object_rows WHERE name='Edited'"), 0);
}

// A read that fails for a passing reason ends with a report and keeps the rows the outline
// list read before it; only the codes that say the file is damaged make the store read-only.
TEST(ReadFailure, OnlyDamageMakesTheStoreReadOnly) {
    struct Case {
        const char* what;
        int code;
        bool damage;
        const char* message;
    };
    // An extended code keeps its primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and
    // 779 & 255 is 11, SQLITE_CORRUPT. SQLITE_IOERR_READ is 266, which gives 10, SQLITE_IOERR, and
    // that is no sign of damage.
    const Case cases[] = {
        {"interrupted by a progress handler", SQLITE_INTERRUPT, false, "interrupted"},
        {"busy", SQLITE_BUSY, false, "database is locked"},
        {"locked", SQLITE_LOCKED, false, "database table is locked"},
        {"out of memory", SQLITE_NOMEM, false, "out of memory"},
        {"a read error", SQLITE_IOERR_READ, false, "disk I/O error"},
        {"malformed", SQLITE_CORRUPT, true, "database disk image is malformed"},
        {"malformed index (extended code)", SQLITE_CORRUPT_INDEX, true, "database disk image is malformed"},
        {"not a database", SQLITE_NOTADB, true, "file is not a database"},
    };
    coretest::ReadFaults faults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::resetProcessState();
        fs::remove_all(fs::path(AppDelegate_Base::applicationDatabase()).parent_path());
        makeStore(4);
        coretest::ReadFaults::routeObjectNames(AppDelegate_Base::applicationDatabase());
        auto d = launchStore();
        d->clearReportedErrors();
        // Rows come in the table's order: "Object 2" fails after two rows were read.
        faults.arm(c.code, "Object 2");
        const auto rows = kivListItem::allList();
        // Disarmed before the checks, so the second read at the end of the loop can succeed.
        faults.disarm();
        std::vector<std::string> names;
        for (const auto& r : rows) names.push_back(r->name);
        ASSERT_FALSE(d->reportedErrors().empty());
        // The read's own report is the last one. With damage, the report that the store is now
        // read-only can stand before it.
        EXPECT_NE(d->reportedErrors().back().find(c.message), std::string::npos) << d->reportedErrors().back();
        const fs::path copy = fs::path(AppDelegate_Base::applicationDatabase()).parent_path() / "kivbase-damaged-1.sqlite";
        if (c.damage) {
            EXPECT_TRUE(d->isReadOnly());
            EXPECT_TRUE(fs::exists(copy));
            // The statement that succeeds after a passing failure, below, is refused here, so it
            // is the damage that stops it.
            EXPECT_FALSE(d->executeSQL("CREATE TABLE written(x)"));
            continue;
        }
        EXPECT_EQ(names, (std::vector<std::string>{"Object 0", "Object 1"}));
        ASSERT_EQ(d->reportedErrors().size(), 1u) << d->reportedErrors()[1];
        EXPECT_EQ(d->reportedErrors()[0].rfind("Reading from the database stopped with message", 0), 0u);
        EXPECT_FALSE(d->isReadOnly());
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_TRUE(d->executeSQL("CREATE TABLE written(x)"));
        // The next read gets every row.
        EXPECT_EQ(kivListItem::allList().size(), 4u);
    }
}

TEST(NewerStore, IsOpenedReadOnlyAndItsVersionNeverLowered) {
    makeStore(1);
    // One above the 18 this version knows, the smallest step that makes the store a newer one.
    withFile([](platform::Database& db) { exec(db, "update kiv_settings set data_version=19;"); });
    auto d = launchStore();
    ASSERT_TRUE(d->isReadOnly());
    ASSERT_EQ(d->reportedErrors().size(), 1u);
    EXPECT_EQ(d->reportedErrors()[0],
              "The database file was written by a newer version of Plenvio (data version 19, this version knows "
              "18). It is opened read-only, so nothing is saved into it; update Plenvio to edit it.");
    EXPECT_EQ(d->storedDataVersion(), 19);
    // Its diagrams can still be read.
    auto root = kivDiagramm::loadByID(1);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->kivObjects().size(), 1u);

    // Changes the flag read back as bit 1 below, so there is a settings change that a save would
    // write, together with the version.
    d->setIsGrid(true);  // a settings save
    d->save();
    d.reset();
    platform::resetProcessState();
    // Read from the file once the application is gone: neither the version nor the flag may have
    // reached it.
    withFile([](platform::Database& db) {
        EXPECT_EQ(scalar(db, "SELECT data_version FROM kiv_settings"), 19);
        EXPECT_EQ(scalar(db, "SELECT settings_flags & 1 FROM kiv_settings"), 0);
    });
}

TEST(UnknownRows, AnObjectOfAnUnknownTypeIsReportedAndKept) {
    makeStore(2);
    withFile([](platform::Database& db) {
        // Row 77 belongs to diagram 1, the one makeStore made, so loading that diagram meets it.
        exec(db, "insert into kiv_object (object_id,kiv_type,diagramm_id,name) values (77,999,1,'From the future');");
    });
    auto d = launchStore();
    auto root = kivDiagramm::loadByID(1);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->kivObjects().size(), 2u);
    ASSERT_EQ(d->reportedErrors().size(), 1u);
    EXPECT_EQ(d->reportedErrors()[0], "An object of unknown type 999 (row 77) was not loaded.");
    // Makes the save go over the diagram whose list lacks row 77. A save that removed rows missing
    // from the list would delete it here.
    root->setIsNeedSave(true);
    d->save();
    EXPECT_EQ(text(d->database(), "SELECT name FROM kiv_object WHERE object_id=77"), "From the future");
}

}  // namespace
