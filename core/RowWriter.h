#pragma once
// The writes of a record's row in its table: the held insert, update and delete made from the
// record's row table, every column bound from the table, rowsupport::runSave's
// insert-or-update step and rowsupport::deleteByID's delete. One writer per record class,
// kept for the life of the process.
//
// A write gives the row id only when the step was "done". A statement that will not prepare
// and a refused step are reported and give nothing, and nothing is written while the store
// is read-only or the save's transaction was lost: the caller then leaves its record marked
// and its id as it was, so the write stays owed. What the caller does to its record after a
// write (the undo it remembers, the id it takes, the flags it clears) stays with the caller.
// An update of a table with indexed columns tries the table's update that leaves them alone
// first, and writes the row whole only where that changed no row (RowTable.h). An update that
// changes no row at all found the row missing (a delete of it was written while its record
// lived on): it is never counted as written; the row is inserted again under its id.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/RowDeleteBatch.h"
#include "core/RowSupport.h"
#include "core/RowTable.h"
#include "platform/foundation/database/HeldStatement.h"

struct RowWriterOptions {
    // The connection a write goes to; nothing there means nothing is written.
    platform::Database* (*database)() = rowsupport::database;
};

template <class Record>
class RowWriter {
public:
    explicit RowWriter(const rowtable::Table<Record>& table, RowWriterOptions options = {})
        : table_(table),
          database_(options.database),
          insert_(table.insertSQL(), kBindsAll),
          update_(table.updateSQL(), kBindsAll),
          restore_(table.restoreSQL(), kBindsAll),
          delete_(table.deleteSQL()) {
        if (table.hasIndexedColumns()) updateSameIndexed_.emplace(table.updateSameIndexedSQL(), kBindsAll);
    }
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // Inserts the record's row when `id` is 0, else updates row `id`. The row's id, or
    // nothing when no row was written. `stepped` as rowsupport::writeRow takes it. An update
    // that found no row `id` writes the row again under it (restore); `rowWasMissing` then
    // says so (the record's row was not in the file before this write).
    template <class Stepped = rowsupport::AsStepped>
    std::optional<uint64_t> write(Record& r, uint64_t id, Stepped&& stepped = Stepped{}, bool* rowWasMissing = nullptr) {
        if (rowWasMissing != nullptr) *rowWasMissing = false;
        platform::Database* db = database_();
        auto bind = [&](platform::Statement& st) { table_.bind(r, st); };
        if (id == 0) return rowsupport::writeRow(db, insert_, false, table_.idParameter(), 0, bind, std::forward<Stepped>(stepped));
        // An update's refusal, or a row it changed, is the write's outcome (`stepped` hears of
        // it); one that changed no row leaves the row to the next form.
        bool changed = false;
        auto update = [&](platform::HeldStatement& held) {
            return rowsupport::writeRow(db, held, true, table_.idParameter(), id, bind, [&](std::optional<uint64_t> got) {
                changed = got && db->changes() != 0;
                return !got || changed ? stepped(got) : got;
            });
        };
        if (updateSameIndexed_) {
            auto kept = update(*updateSameIndexed_);
            if (!kept || changed) return kept;
        }
        auto kept = update(update_);
        if (!kept || changed) return kept;
        // No row has the id: the row is missing, and goes in again under it. (Nothing else can
        // hold an id no row has; should the insert still write nothing, the row stays owed.)
        auto restored = restore(r, id);
        if (restored && *restored == 0) restored.reset();
        if (restored && rowWasMissing != nullptr) *rowWasMissing = true;
        return stepped(restored);
    }

    // Writes the record's row again under `id`: `id` when written, 0 when another row holds
    // the id (nothing written; the caller takes a new one), nothing when no row was written.
    std::optional<uint64_t> restore(Record& r, uint64_t id) {
        platform::Database* db = database_();
        return rowsupport::writeRow(db, restore_, true, table_.idParameter(), id,
                                    [&](platform::Statement& st) { table_.bind(r, st); },
                                    [db](std::optional<uint64_t> got) {
                                        return got && db->changes() == 0 ? std::optional<uint64_t>(0) : got;
                                    });
    }

    // Deletes the row of `id`, in the batch of row deletes while one is open (RowDeleteBatch:
    // a delete the store refuses for now stays owed).
    void deleteRow(uint64_t id) { rowsupport::deleteByID(delete_, id); }
    // Drops the delete of row `id` while it is not written yet; NO when none was pending
    // (RowDeleteBatch::forget).
    bool forgetDelete(uint64_t id) { return RowDeleteBatch::forget(delete_, id); }
    // The rows whose deletes are owed or held (RowDeleteBatch::owedIDs).
    std::vector<uint64_t> owedDeletes() const { return RowDeleteBatch::owedIDs(delete_); }

private:
    // Every write binds every parameter its statement names: the bindings need no clearing.
    static constexpr bool kBindsAll = true;

    const rowtable::Table<Record>& table_;
    platform::Database* (*database_)();
    platform::HeldStatement insert_, update_, restore_, delete_;
    std::optional<platform::HeldStatement> updateSameIndexed_;
};
