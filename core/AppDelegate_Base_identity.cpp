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
#include <algorithm>
#include <set>
#include <string>

#include "core/AppDelegate_Base.h"
#include "core/DatabaseSchema.h"
#include "core/SaveJournal.h"
#include "core/kivDiagramm.h"
#include "platform/foundation/database/DatabaseLock.h"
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
    SaveJournal journal(database_);
    if (!database_.inTransaction() || !SaveJournal::canWrite()) {
        platform::log::warning("The object table keeps the identifiers it gave from a later start: the store did "
                               "not begin a transaction");
        return;
    }
    for (const std::string& sql :
         {std::string("ALTER TABLE kiv_object RENAME TO ") + kOldObjectTable, create,
          "INSERT INTO kiv_object (" + list + ") SELECT " + list + " FROM " + kOldObjectTable,
          std::string("DROP TABLE ") + kOldObjectTable}) {
        platform::DatabaseLock lock;
        if (auto r = database_.exec(sql); !r) {
            // Not committed: the table stays as it was, and the next start tries again.
            platform::log::warning("Cannot make the object table keep the identifiers it gave: " + r.message());
            return;
        }
    }
    if (auto committed = journal.commit(); !committed) {
        platform::log::warning("Cannot make the object table keep the identifiers it gave: " + committed.message());
        return;
    }
    platform::log::info("The object table keeps the identifiers it gave from now on");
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
