#pragma once
// The row deletes of one edit, written together, and the deletes the store refused, kept
// until a later write succeeds.
//
// While a batch is open on a thread, a row delete of the shared store waits; the waiting
// deletes run when the outermost batch ends, or before the store's next statement of any
// kind, whichever comes first, so a read or a write never finds a delete that came before it
// undone, and the rows change in the order the edit made them. Deleting an object with its
// four links is then one commit, not five.
//
// The commit does not wait for the disk (Database::deferSyncs): SQLite keeps a WAL database
// consistent either way and an application crash loses nothing; a power loss can only take
// the deletes since the last save back, whole, as it takes back every other edit not yet
// saved. The save syncs the log (AppDelegate_Base::save), after which they are on the disk.
//
// A move's deletes (a cut, whose paste follows; a drag into a drill-down) are held instead:
// they wait for the next write of rows, a paste's (kivDiagramm::addObjectSet) or a save's,
// which writes them inside its own transaction with the rows it inserts, so the delete and
// the insert are in the file together or not at all. Deletes of other edits leave them alone.
// Until then the rows stay in the file: a process killed before leaves the objects where
// they were, as it leaves every other edit not yet saved.
//
// Failure:
// - The store refuses for now (busy, full, read-only, an I/O error: SqlResult::isPassing):
//   the delete is owed, with every one after it in the same run, and told once. Owed deletes
//   go first in the next run of deletes and are written by every save (inside its
//   transaction). A transaction that does not commit owes again what it deleted. So a row
//   whose record is gone from memory never comes back, whatever write failed. Inside a
//   save's transaction that the store refused or lost, nothing is tried: the deletes are
//   owed and the save's commit tells why (SaveJournal).
// - The data refuses (a trigger, a constraint): the run is rolled back and every delete runs
//   again on its own; that one is reported and dropped, as deleting one by one leaves it.
//
// The waiting and owed deletes are process-wide and touched only under the database lock; no
// lock is held while a batch is open.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class HeldStatement;
}

class RowDeleteBatch {
public:
    enum class Write {
        // When the outermost batch ends, or before the store's next statement.
        AtEnd,
        // A move's: while such a batch is open, every delete is held for the next paste or save.
        WithNext,
    };
    explicit RowDeleteBatch(Write write = Write::AtEnd);
    ~RowDeleteBatch();
    RowDeleteBatch(const RowDeleteBatch&) = delete;
    RowDeleteBatch& operator=(const RowDeleteBatch&) = delete;

    // Holds back the delete of row `id` by `held` (a DELETE bound to one id) while a batch
    // is open on this thread; NO when none is, and the caller deletes now (run()).
    static bool defer(platform::HeldStatement& held, uint64_t id);
    // Deletes row `id` now, after the owed deletes; a failure is kept or reported as above.
    static void run(platform::HeldStatement& held, uint64_t id);
    // Writes the owed and the held deletes (a save and a paste do, inside their transaction).
    static void writeOwed();
    // Drops the delete of row `id` by `held` while it is not written yet (waiting, owed or
    // held): the record came back (an undone delete or cut), so its row stays. NO when none
    // was pending.
    static bool forget(platform::HeldStatement& held, uint64_t id);
    // How many deletes are owed or held.
    static std::size_t owedCount();
    // The row ids of the deletes by `held` that are owed or held, oldest first.
    static std::vector<uint64_t> owedIDs(const platform::HeldStatement& held);
    // What breaks the lists of deletes not written yet (waiting, owed and held), empty when
    // nothing does: each names a statement and a row (never row 0), and no row's delete is in
    // them twice, as a second delete of the same row would find it gone or, worse, the row of
    // a record that took the id since. Checked where the lists settle: after each run of
    // deletes and each forget.
    static std::string verify();

private:
    bool move_;
};
