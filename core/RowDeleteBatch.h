#pragma once
// The row deletes of one edit, written together. While a batch is open on a thread, a row
// delete of the shared store waits; the waiting deletes run when the outermost batch ends,
// or before the store's next statement of any kind, whichever comes first, so a read or a
// write never finds a delete that came before it undone, and the rows change in the order
// the edit made them. Deleting an object with its four links is then one commit, not five.
//
// The commit does not wait for the disk (Database::deferSyncs): SQLite keeps a WAL database
// consistent either way and an application crash loses nothing; a power loss can only take
// the deletes since the last save back, whole, as it takes back every other edit not yet
// saved. The save syncs the log (AppDelegate_Base::save), after which they are on the disk.
//
// Failure: when a delete fails inside the transaction, or the transaction does not commit,
// it is rolled back and every waiting delete runs again on its own, a failure reported as a
// single delete reports it, so the store ends as deleting one by one leaves it.
//
// The waiting deletes are process-wide and touched only under the database lock; no lock is
// held while a batch is open.
#include <cstdint>

namespace platform {
class HeldStatement;
}

class RowDeleteBatch {
public:
    RowDeleteBatch();
    ~RowDeleteBatch();
    RowDeleteBatch(const RowDeleteBatch&) = delete;
    RowDeleteBatch& operator=(const RowDeleteBatch&) = delete;

    // Holds back the delete of row `id` by `held` (a DELETE bound to one id) while a batch
    // is open on this thread; NO when none is, and the caller deletes now.
    static bool defer(platform::HeldStatement& held, uint64_t id);
};
