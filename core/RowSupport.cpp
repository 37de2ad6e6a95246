/*
 * Puts row writes through one gate and reports their failures. A refused insert or update goes to
 * the shared delegate and then to the open save journal, which decides the commit; deletes go
 * through RowDeleteBatch instead.
 */
#include "core/RowSupport.h"

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/RowDeleteBatch.h"
#include "core/SaveJournal.h"

namespace rowsupport {

platform::Database* database() {
    auto d = AppDelegate_Base::sharedDelegate();
    return d ? &d->database() : nullptr;
}

void reportPrepareFailure(const platform::HeldStatement::Use& use) {
    AppDelegate_Base::reportShared(errortext::make(errortext::kPrepareRow, use.error().message()));
}

bool canWrite() {
    auto d = AppDelegate_Base::sharedDelegate();
    // The journal is asked first because its no also records that a write was held back; otherwise
    // commit() of a refused transaction would return success.
    return SaveJournal::canWrite() && (!d || d->canWriteRows());
}

bool endOfRows(const platform::SqlResult& last) {
    if (last) return true;
    if (last.isDamage()) {
        // The store was marked damaged as the step failed (AppDelegate_Base::storeDamaged).
        AppDelegate_Base::reportShared(errortext::make(errortext::kRead, last.message()));
    } else {
        // A passing failure (interrupted, busy, locked, out of memory): this read ends here,
        // and the store stays as writable as it was.
        AppDelegate_Base::reportShared(errortext::make(errortext::kReadStopped, last.message()));
    }
    return false;
}

std::optional<uint64_t> runSave(platform::Statement& st, bool update, int idIndex, uint64_t id) {
    if (!canWrite()) return std::nullopt;
    if (update) {
        st.bindInt64(idIndex, static_cast<int64_t>(id));
        platform::SqlResult r = st.execute();
        if (!r.isDone()) {
            AppDelegate_Base::reportShared(errortext::make(errortext::kUpdate, r.message()));
            // Within an open journal, a passing or damage failure makes canWrite() refuse the rows
            // that follow.
            SaveJournal::writeFailed(r);
            return std::nullopt;
        }
        // An UPDATE that matches no row is done too, so RowWriter checks changes() before trusting
        // this id.
        return id;
    }
    platform::InsertResult r = st.insert();
    if (!r) {
        AppDelegate_Base::reportShared(errortext::make(errortext::kInsert, r.result.message()));
        SaveJournal::writeFailed(r.result);
        return std::nullopt;
    }
    return static_cast<uint64_t>(*r.rowId);
}

void deleteByID(platform::HeldStatement& held, uint64_t id) {
    // Once deferred, the delete belongs to the batch and must not also run here.
    if (RowDeleteBatch::defer(held, id)) return;
    RowDeleteBatch::run(held, id);
}

}  // namespace rowsupport
