// A new base GUID for the records the store makes from here on.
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
#include "core/AppDelegate_Base.h"
#include "core/DatabaseSchema.h"
#include "core/SaveJournal.h"
#include "core/kivDiagramm.h"
#include "platform/foundation/database/DatabaseLock.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/UUID.h"

namespace {

// Rows whose GUID was never written get the one their record makes from the old base.
constexpr const char* kKeepRowGUIDs =
    "UPDATE kiv_object SET object_guid=?1||'-'||object_id WHERE object_guid IS NULL AND object_id<>0";
constexpr const char* kHighestIdentity = "SELECT max(object_id) FROM kiv_object";

}  // namespace

bool AppDelegate_Base::renewBaseGUID() {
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
    kivGUID_ = platform::newUUIDString();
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
    return st.columnInt64(0);
}
