#pragma once
// Helpers shared by the record row code (objects, links, object links, the diagram cache):
// the shared delegate's connection, the report of a held statement that failed to prepare,
// and the insert-or-update step of a save with the write of one row around it (RowWriter,
// the registries and the timings use those).
#include <cstdint>
#include <optional>
#include <utility>

#include "core/SaveJournal.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/database/HeldStatement.h"

namespace rowsupport {

// The shared delegate's connection, or nothing without a delegate. Unlike the registries,
// an unopened database is handed out: preparing on it fails and that failure is reported.
platform::Database* database();

void reportPrepareFailure(const platform::HeldStatement::Use& use);

// Runs a bound insert, or an update whose row id goes to idIndex. Only "done" counts as
// written: a failure is reported and gives nothing, so the caller keeps its record marked
// and hands out no row id; a success gives the row's id. Nothing is written (and nothing
// reported again) while the store is read-only or the save's transaction was lost.
// The caller remembers the undo of what it does to the record (SaveJournal) before it
// takes the id.
std::optional<uint64_t> runSave(platform::Statement& st, bool update, int idIndex, uint64_t id);

// Whether a row may be written now (see runSave).
bool canWrite();

// A row write's result as the step gave it.
struct AsStepped {
    std::optional<uint64_t> operator()(std::optional<uint64_t> id) const { return id; }
};

// One row write through a held insert or update on `db`: `bind` binds the columns, then
// runSave. Nothing without a database; a statement that will not prepare is reported and
// gives nothing. `stepped` gets runSave's result while the statement is still held (the
// connection's change count is this write's) and gives what the write hands back; it is not
// called when there was no statement to run.
template <class Bind, class Stepped = AsStepped>
std::optional<uint64_t> writeRow(platform::Database* db, platform::HeldStatement& held, bool update, int idIndex,
                                 uint64_t id, Bind&& bind, Stepped&& stepped = Stepped{}) {
    if (db == nullptr) return std::nullopt;
    auto use = held.use(*db);
    if (!use) {
        reportPrepareFailure(use);
        SaveJournal::writeFailed(use.error());
        return std::nullopt;
    }
    bind(*use);
    return stepped(runSave(*use, update, idIndex, id));
}

// Ends a walk over result rows: a last step that is neither a row nor done is reported; NO
// then, and the caller keeps or drops the rows it read as its own rules say. Only a failure
// that says the file is damaged keeps the store from being written (the connection told
// AppDelegate_Base::storeDamaged as the step failed); a passing one (interrupted, busy,
// locked, out of memory, an I/O error) ends this read alone.
bool endOfRows(const platform::SqlResult& last);

// The row ids of a diagram's objects as one span, for reading their rows of another table
// (timings, object links) by owner id. Used only where the span is dense, at least every
// second id in it the diagram's: reading the span then passes over at most as many rows of
// other owners as it keeps, where a look-up per object would cost one search each.
struct OwnerSpan {
    uint64_t first = 0, last = 0;
    // The span of `count` objects between `first` and `last`; none (not usable) when it is
    // sparse or empty.
    static OwnerSpan ifDense(uint64_t count, uint64_t first, uint64_t last) {
        if (count == 0 || first == 0 || last < first || (last - first) / 2 >= count) return {};
        return {first, last};
    }
    bool usable() const { return first != 0 && last >= first; }
    // Binds a read by span (its first and last id) when usable, else a read by diagram (its id).
    void bind(platform::Statement& st, uint64_t diagramID) const {
        if (usable()) {
            st.bindInt64(1, static_cast<int64_t>(first));
            st.bindInt64(2, static_cast<int64_t>(last));
        } else {
            st.bindInt64(1, static_cast<int64_t>(diagramID));
        }
    }
};

// Runs a held delete bound to one row id; inside a batch of row deletes it waits for the
// batch. A delete the store refuses for now is owed to a later write, one the data refuses is
// reported (RowDeleteBatch).
void deleteByID(platform::HeldStatement& held, uint64_t id);

// Steps a held select bound to one row id and reads its row with `read`; nothing without a
// row (a failed prepare is reported).
template <class Read>
auto loadByID(platform::HeldStatement& held, uint64_t id, Read read) -> decltype(read(&std::declval<platform::Statement&>())) {
    platform::Database* db = database();
    if (db == nullptr) return nullptr;
    auto use = held.use(*db);
    if (!use) {
        reportPrepareFailure(use);
        return nullptr;
    }
    use->bindInt64(1, static_cast<int64_t>(id));
    if (!use->step().isRow()) return nullptr;
    return read(&*use);
}

}  // namespace rowsupport
