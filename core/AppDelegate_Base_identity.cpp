// The identities the store gives its records: a new base GUID for those it makes from here on,
// and row identifiers never given twice.
//
// A record's GUID is the base GUID, a hyphen and its row's identifier, made when first asked
// for. A store copied or put back from a backup holds the base GUID and the row identifiers of
// the store it came from, so both would hand out the same GUIDs for different records. Once a
// side finds that its store forked, it takes a new base GUID; every record made before keeps
// the GUID it has: each cached record makes its GUID now, under the old base, and every row
// that holds none gets it written, in one transaction with the settings row that holds the
// new base. When that transaction does not commit, the old base stays.
// Registry records and calendars without a key of their own have no GUID column: theirs
// follows the base, as their GUIDs are only the identifiers an exchange file gives them.
// The highest identifier given so far tells the cloud what GUIDs a document may carry
// (exchange/CloudPublishedMark.h).
//
// Invariant: an object row identifier once given is never given again by this store, so no
// GUID made from one is made twice and no delete of the newest records looks like a store put
// back. The object table keeps the highest identifier it gave (SQLite's AUTOINCREMENT, in
// sqlite_sequence); a store made before that is rebuilt once, at its first open, keeping
// every row and identifier. The mark can be raised (the cloud folder's note of identities
// this store published), never lowered.
//
// The rebuild renames the table, makes the new one, copies the rows and drops the old one:
// only inside one transaction that began, never step by step (a failure after the rename
// would strand the objects in the renamed table, and the next open, finding the table keeping
// its identifiers, would leave them there). A store left so by an earlier build gets its rows
// back at its next open, before anything else reads or writes the object table.
//
// The rebuild takes room on the disk: its write-ahead log holds every page of the new table
// until it commits. It begins only when the disk has that room, from an empty log, and the log
// is emptied after it, committed or not, so a rebuild that fails (the disk filled meanwhile)
// gives all its room back. Either way the user is told once how much free space it needs, the
// store goes on in its earlier form, read and written as before, and a later start tries again.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "core/AppDelegate_Base.h"
#include "core/DatabaseSchema.h"
#include "core/ErrorTexts.h"
#include "core/SaveJournal.h"
#include "core/kivDiagramm.h"
#include "platform/foundation/database/DatabaseLock.h"
#include "platform/foundation/files/FreeSpace.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/Strings.h"

namespace {

// Rows whose GUID was never written get the one their record makes from the old base.
constexpr const char* kKeepRowGUIDs =
    "UPDATE kiv_object SET object_guid=?1||'-'||object_id WHERE object_guid IS NULL AND object_id<>0";
constexpr const char* kHighestIdentity = "SELECT max(object_id) FROM kiv_object";
// The identifier the object table gave last; the statement does not prepare in a store that
// keeps none (its table could not be rebuilt yet).
constexpr const char* kGivenIdentity = "SELECT seq FROM sqlite_sequence WHERE name='kiv_object'";
constexpr const char* kObjectTableSQL = "SELECT sql FROM sqlite_master WHERE type='table' AND name='kiv_object'";
constexpr const char* kObjectColumns = "PRAGMA table_info(kiv_object)";
constexpr const char* kKeepsGiven = "autoincrement";
constexpr const char* kOldObjectTable = "kiv_object_before_identities";
constexpr const char* kAddGivenRow =
    "INSERT INTO sqlite_sequence (name,seq) SELECT 'kiv_object',?1 "
    "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name='kiv_object')";
constexpr const char* kRaiseGiven = "UPDATE sqlite_sequence SET seq=?1 WHERE name='kiv_object' AND seq<?1";
constexpr const char* kObjectTable = "kiv_object";
constexpr const char* kRowIdentifier = "object_id";
// The bytes of the pages of one table or index (SQLite's page statistics, which read its pages).
constexpr const char* kBytesOf = "SELECT coalesce(sum(pgsize),0) FROM dbstat WHERE name=?1";
constexpr const char* kObjectIndexes = "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='kiv_object'";
constexpr const char* kPageSize = "PRAGMA page_size";
constexpr const char* kPageCount = "PRAGMA page_count";
constexpr const char* kFreePages = "PRAGMA freelist_count";
// Whether a delete overwrites what it frees (1: every page it frees), and the setting that has it
// overwrite only where that writes no page more.
constexpr const char* kSecureDelete = "PRAGMA secure_delete";
constexpr const char* kSecureDeleteSet = "PRAGMA secure_delete=";
constexpr const char* kZeroWithoutWriting = "PRAGMA secure_delete=FAST";
constexpr int64_t kZeroEveryFreedPage = 1;
// What a page takes in the log besides itself (its frame's header).
constexpr int64_t kFrameHeaderBytes = 24;
constexpr int64_t kMegabyte = 1 << 20;

std::optional<int64_t> numberOf(platform::Database& db, const char* sql, const std::string& bound = {}) {
    platform::DatabaseLock lock;
    platform::Statement st = db.prepare(sql);
    if (!bound.empty()) st.bindText(1, bound);
    if (!st || !st.step().isRow()) return std::nullopt;
    return st.columnInt64(0);
}

// The room the rebuild of the object table takes on the disk at its largest: the log holds
// every page of the new table until the commit, and as it is copied into the file, the file
// grows by as many pages as it lacks free ones; the table's indexes are then made anew in the
// log emptied meanwhile. With a little more for the pages above the rows. Nothing when the
// store cannot tell. Without page statistics the whole store's pages stand for the table's.
std::optional<int64_t> rebuildRoom(platform::Database& db) {
    const std::optional<int64_t> pageSize = numberOf(db, kPageSize), pages = numberOf(db, kPageCount),
                                 freePages = numberOf(db, kFreePages);
    if (!pageSize || !pages || !freePages || *pageSize <= 0) return std::nullopt;
    std::optional<int64_t> table = numberOf(db, kBytesOf, kObjectTable);
    int64_t indexes = 0;
    if (table) {
        std::vector<std::string> names;
        {
            platform::DatabaseLock lock;
            platform::Statement st = db.prepare(kObjectIndexes);
            while (st && st.step().isRow()) names.push_back(st.columnText(0).value_or(""));
        }
        for (const std::string& name : names) indexes += numberOf(db, kBytesOf, name).value_or(0);
    } else {
        table = (*pages - *freePages) * *pageSize;
    }
    auto inLog = [&](int64_t bytes) { return bytes + bytes / *pageSize * kFrameHeaderBytes; };
    const int64_t growth = std::max<int64_t>(0, *table - *freePages * *pageSize);
    return growth + std::max(inLog(*table), inLog(indexes)) + *table / 32 + kMegabyte;
}

// Whole megabytes, rounded up (a need) or down (what is free).
int64_t megabytesUp(int64_t bytes) { return (bytes + kMegabyte - 1) / kMegabyte; }
int64_t megabytesDown(int64_t bytes) { return bytes / kMegabyte; }

}  // namespace

void AppDelegate_Base::keepIdentitiesGiven() {
    if (isReadOnly() || !database_.isOpen()) return;
    std::vector<std::string> columns;
    std::string list;
    {
        platform::DatabaseLock lock;
        platform::Statement st = database_.prepare(kObjectTableSQL);
        if (!st || !st.step().isRow()) return;
        if (platform::containsIgnoringCase(st.columnText(0).value_or(""), kKeepsGiven)) return;
        // The table as it stands (its columns in their order, from whichever builds made
        // them), the row identifier keeping every value it has.
        platform::Statement info = database_.prepare(kObjectColumns);
        bool keyed = false;
        while (info && info.step().isRow()) {
            const std::string name = info.columnText(1).value_or("");
            std::string column = name + " " + info.columnText(2).value_or("");
            if (info.columnInt64(5) == 1 && name == "object_id") {
                column += " primary key autoincrement";
                keyed = true;
            } else if (info.columnInt64(5) != 0) {
                keyed = false;
                break;
            }
            if (info.columnInt64(3) != 0) column += " not null";
            if (auto value = info.columnText(4)) column += " default " + *value;
            columns.push_back(column);
            list += (list.empty() ? "" : ",") + name;
        }
        if (!keyed) {
            platform::log::warning("The object table has no row identifier of its own: its identifiers are not kept");
            return;
        }
    }
    std::string create = "create table if not exists kiv_object (";
    for (size_t i = 0; i < columns.size(); ++i) create += (i ? "," : "") + columns[i];
    create += ");";

    // What the chain wrote goes into the file first: the rebuild starts from an empty log, so
    // that emptying it afterwards gives back all the rebuild took, whatever became of it.
    if (database_.inTransaction()) return;
    // Another program holds the store: the rebuild could not begin its transaction either.
    if (const platform::SqlResult emptied = database_.emptyLog(); emptied.isBusy()) {
        platform::log::warning("The object table keeps the identifiers it gave from a later start: " + emptied.message());
        return;
    }
    const std::optional<int64_t> room = rebuildRoom(database_);
    const std::string folder = std::filesystem::path(applicationDatabase()).parent_path().string();
    const auto freeNow = [&] { return static_cast<int64_t>(platform::freespace::at(folder).value_or(0)); };
    const int64_t freeBefore = freeNow();
    if (room && freeBefore < *room) {
        platform::log::warning("The object table keeps the identifiers it gave from a later start: the disk has " +
                               std::to_string(freeBefore) + " bytes free, the rebuild takes " + std::to_string(*room));
        ReportError(errortext::make(errortext::kRebuildWantsRoom, megabytesUp(*room), folder, megabytesDown(freeBefore)));
        return;
    }
    const platform::SqlResult rebuilt = rebuildObjectTable(create, list);
    // Committed, the log holds the whole new table; rolled back, pages that belong nowhere.
    if (!database_.inTransaction()) database_.emptyLog();
    if (rebuilt) {
        platform::log::info("The object table keeps the identifiers it gave from now on");
        return;
    }
    // Not committed: the table stays as it was, and the next start tries again.
    platform::log::warning("Cannot make the object table keep the identifiers it gave: " + rebuilt.message());
    if (rebuilt.code() == SQLITE_FULL) {
        // It took all that was free when it began, and wanted more.
        const int64_t wanted = std::max(room.value_or(0), freeBefore + freeBefore / 8 + kMegabyte);
        ReportError(errortext::make(errortext::kRebuildWantsRoom, megabytesUp(wanted), folder, megabytesDown(freeNow())));
    }
}

platform::SqlResult AppDelegate_Base::rebuildObjectTable(const std::string& create, const std::string& columns) {
    // Where SQLite zeroes what a delete frees, the dropped table's pages would each be written
    // into the log once more, doubling its room; they hold only the rows the new table holds.
    const std::optional<int64_t> zeroing = numberOf(database_, kSecureDelete);
    if (zeroing == kZeroEveryFreedPage) database_.exec(kZeroWithoutWriting);
    const platform::SqlResult rebuilt = [&] {
        SaveJournal journal(database_);
        if (!database_.inTransaction() || !SaveJournal::canWrite())
            return platform::SqlResult::failure(SQLITE_BUSY, SQLITE_BUSY, "the store did not begin a transaction");
        for (const std::string& sql :
             {std::string("ALTER TABLE kiv_object RENAME TO ") + kOldObjectTable, create,
              "INSERT INTO kiv_object (" + columns + ") SELECT " + columns + " FROM " + kOldObjectTable,
              std::string("DROP TABLE ") + kOldObjectTable}) {
            platform::DatabaseLock lock;
            // Not committed: the journal rolls it back as it goes.
            if (platform::SqlResult r = database_.exec(sql); !r) return r;
        }
        return journal.commit();
    }();
    if (zeroing == kZeroEveryFreedPage) database_.exec(std::string(kSecureDeleteSet) + std::to_string(*zeroing));
    return rebuilt;
}

bool AppDelegate_Base::recoverObjectTable() {
    const std::set<std::string> left = tableColumns(kOldObjectTable);
    // None; or a table of another kind in the rebuild's way, which then fails as it should.
    if (!left.count(kRowIdentifier)) return true;
    const std::set<std::string> present = tableColumns(kObjectTable);
    std::string list;
    for (const auto& column : left)
        if (present.count(column)) list += (list.empty() ? "" : ",") + column;
    const std::string select = "SELECT " + list + " FROM " + kOldObjectTable;
    auto failed = [](const std::string& why) {
        platform::log::warning("The objects in " + std::string(kOldObjectTable) + " go back at a later start: " + why);
        return false;
    };
    SaveJournal journal(database_);
    if (!database_.inTransaction() || !SaveJournal::canWrite()) return failed("the store did not begin a transaction");
    platform::DatabaseLock lock;
    bool keepLeft = false;
    if (present.empty()) {
        // The rename alone ran: the table goes back under its name, to be rebuilt as any of its form.
        if (auto r = database_.exec(std::string("ALTER TABLE ") + kOldObjectTable + " RENAME TO " + kObjectTable); !r)
            return failed(r.message());
    } else {
        // The new table was made: the rows it lacks come over, each with its identifier.
        const std::string insert = std::string("INSERT INTO ") + kObjectTable + " (" + list + ") " + select +
                                   " WHERE " + kRowIdentifier + " NOT IN (SELECT " + kRowIdentifier + " FROM " +
                                   kObjectTable + ")";
        if (auto r = database_.exec(insert); !r) return failed(r.message());
        // Dropped only when every row it holds stands in the object table as it does there.
        {
            platform::Statement differing = database_.prepare("SELECT count(*) FROM (" + select + " EXCEPT SELECT " +
                                                              list + " FROM " + kObjectTable + ")");
            if (!differing || !differing.step().isRow()) return failed("its rows cannot be compared");
            keepLeft = differing.columnInt64(0) != 0;
        }
        if (!keepLeft) {
            if (auto r = database_.exec(std::string("DROP TABLE ") + kOldObjectTable); !r) return failed(r.message());
        }
    }
    if (auto committed = journal.commit(); !committed) return failed(committed.message());
    if (keepLeft)
        platform::log::warning(std::string("Rows of ") + kOldObjectTable +
                               " differ from those of the object table under their identifiers: the table is kept");
    else
        platform::log::info("The objects an unfinished rebuild left aside are back in the object table");
    return true;
}

void AppDelegate_Base::keepIdentitiesAbove(int64_t highest) {
    if (isReadOnly() || !database_.isOpen() || highest <= 0) return;
    platform::DatabaseLock lock;
    for (const char* sql : {kAddGivenRow, kRaiseGiven}) {
        platform::Statement st = database_.prepare(sql);
        if (!st) return;  // a store that keeps no mark (its table could not be rebuilt)
        st.bindInt64(1, highest);
        if (auto r = st.execute(); !r) {
            platform::log::warning("Cannot raise the identifiers the store gives: " + r.message());
            return;
        }
    }
}

bool AppDelegate_Base::renewBaseGUID(const std::string& base) {
    if (!kivGUID_ || isReadOnly() || !database_.isOpen()) return false;
    const std::string old = *kivGUID_;
    // Records in memory make their GUIDs while the old base holds.
    for (const auto& d : kivDiagramm::diagrammCache()) {
        d->kivGUID();
        for (const auto& o : d->kivObjects()) o->kivGUID();
    }
    SaveJournal journal(database_);
    {
        platform::DatabaseLock lock;
        platform::Statement st = database_.prepare(kKeepRowGUIDs);
        if (!st) {
            reportPrepare(st);
            return false;
        }
        st.bindText(1, old);
        if (auto r = st.execute(); !r) {
            SaveJournal::writeFailed(r);
            platform::log::warning("Cannot keep the GUIDs of the store's records: " + r.message());
            return false;
        }
    }
    kivGUID_ = base;
    // A transaction that does not commit (this one, or the save it joins) takes the base back.
    SaveJournal::remember([weak = weak_from_this(), old] {
        if (auto self = weak.lock()) self->kivGUID_ = old;
    });
    // The rows keep their GUIDs whatever becomes of the base.
    if (saveSettingsRow(schema::kCurrentDataVersion) != RowWrite::Written) kivGUID_ = old;
    if (auto committed = journal.commit(); !committed) kivGUID_ = old;
    if (kivGUID_ == old) {
        platform::log::warning("Cannot store a new base GUID: the store keeps its old one");
        return false;
    }
    platform::log::info("The store makes the GUIDs of new records under a new base");
    return true;
}

std::optional<int64_t> AppDelegate_Base::highestIdentity() {
    if (!database_.isOpen()) return std::nullopt;
    platform::DatabaseLock lock;
    platform::Statement st = database_.prepare(kHighestIdentity);
    if (!st) {
        reportPrepare(st);
        return std::nullopt;
    }
    if (!st.step().isRow()) return std::nullopt;
    int64_t highest = st.columnInt64(0);
    // Given before and deleted since: still given.
    if (platform::Statement given = database_.prepare(kGivenIdentity); given && given.step().isRow())
        highest = std::max(highest, given.columnInt64(0));
    return highest;
}
