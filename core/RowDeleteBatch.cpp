#include "core/RowDeleteBatch.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/RowSupport.h"
#include "core/SaveJournal.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/runtime/Reset.h"

namespace {

struct RowDelete {
    platform::HeldStatement* held;
    uint64_t id;
};

struct DeleteLists {
    std::vector<RowDelete> waiting;  // held back by an open batch
    std::vector<RowDelete> owed;     // refused by the store, oldest first
};

// Guarded by the database lock.
DeleteLists& lists() {
    static auto* made = [] {
        auto* l = new DeleteLists;
        platform::registerReset("RowDeleteBatch.lists", [l] {
            l->waiting.clear();
            l->owed.clear();
        });
        return l;
    }();
    return *made;
}

thread_local int depth = 0;

// One delete; a statement that does not prepare is reported here when the failure is not
// passing (a passing one is owed and told with the rest).
platform::SqlResult runOne(platform::Database& db, const RowDelete& d, bool* reported = nullptr) {
    auto use = d.held->use(db);
    if (!use) {
        if (reported && !use.error().isPassing()) {
            rowsupport::reportPrepareFailure(use);
            *reported = true;
        }
        return use.error();
    }
    use->bindInt64(1, static_cast<int64_t>(d.id));
    return use->execute();
}

void owe(const RowDelete& d) {
    platform::DatabaseLock lock;
    lists().owed.push_back(d);
}

// The owed deletes first, then `rows`: together in one transaction when there are several,
// else (or when that fails) one by one. See the header for what a failure does.
void runDeletes(std::vector<RowDelete> rows) {
    platform::DatabaseLock lock;
    platform::Database* db = rowsupport::database();
    // A closed store: the process is ending (its close ran the waiting deletes) or resetting.
    if (db == nullptr || !db->isOpen()) return;
    std::vector<RowDelete> all = std::move(lists().owed);
    lists().owed.clear();
    all.insert(all.end(), rows.begin(), rows.end());
    if (all.empty()) return;

    db->deferSyncs(true);
    std::optional<platform::SqlResult> refused;
    bool together = false;
    if (all.size() > 1) {
        // Inside a save's transaction the begin fails: the deletes join that one, one by one.
        platform::Transaction transaction(*db, true);
        if (transaction.active()) {
            together = true;
            for (const RowDelete& d : all) {
                if (platform::SqlResult r = runOne(*db, d); !r) {
                    together = false;
                    if (r.isPassing()) refused = r;
                    break;
                }
            }
            // Not committed: the transaction's end rolls it back.
            if (together) {
                platform::SqlResult committed = transaction.commit();
                together = committed.ok();
                if (!committed && committed.isPassing()) refused = committed;
            }
        } else if (transaction.beginResult().isBusy()) {
            refused = transaction.beginResult();
        }
    }
    if (!together) {
        for (const RowDelete& d : all) {
            // The store refuses for now: trying each of the rest would only wait again.
            if (refused) {
                owe(d);
                continue;
            }
            bool reported = false;
            platform::SqlResult r = runOne(*db, d, &reported);
            if (r) {
                // A save's transaction that does not commit brings the row back: owed again.
                SaveJournal::remember([d] { owe(d); });
            } else if (r.isPassing()) {
                refused = r;
                owe(d);
            } else if (!reported) {
                AppDelegate_Base::reportShared(errortext::make(errortext::kDelete, r.message()));
            }
        }
        if (refused) {
            AppDelegate_Base::reportShared(
                errortext::make(errortext::kDeleteOwed, refused->message(), errortext::reason(*refused)));
        }
    }
    db->deferSyncs(false);
}

void runWaiting() {
    platform::DatabaseLock lock;
    std::vector<RowDelete> rows = std::move(lists().waiting);
    lists().waiting.clear();
    runDeletes(std::move(rows));
}

}  // namespace

RowDeleteBatch::RowDeleteBatch() { ++depth; }

RowDeleteBatch::~RowDeleteBatch() {
    if (--depth > 0) return;
    platform::DatabaseLock lock;
    if (lists().waiting.empty()) return;
    if (platform::Database* db = rowsupport::database()) db->setBeforeNextStatement(nullptr);
    runWaiting();
}

bool RowDeleteBatch::defer(platform::HeldStatement& held, uint64_t id) {
    if (depth == 0) return false;
    platform::Database* db = rowsupport::database();
    if (db == nullptr || !db->isOpen()) return false;
    platform::DatabaseLock lock;
    db->setBeforeNextStatement(runWaiting);
    lists().waiting.push_back({&held, id});
    return true;
}

void RowDeleteBatch::run(platform::HeldStatement& held, uint64_t id) { runDeletes({{&held, id}}); }

void RowDeleteBatch::writeOwed() { runDeletes({}); }

std::size_t RowDeleteBatch::owedCount() {
    platform::DatabaseLock lock;
    return lists().owed.size();
}
