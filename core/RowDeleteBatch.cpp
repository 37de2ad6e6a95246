#include "core/RowDeleteBatch.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/RowSupport.h"
#include "core/SaveJournal.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/runtime/Invariant.h"
#include "platform/foundation/runtime/Reset.h"

namespace {

struct RowDelete {
    platform::HeldStatement* statement;
    uint64_t id;
    bool move = false;  // a move's: it waits for a paste or a save
};

struct DeleteLists {
    std::vector<RowDelete> waiting;  // held back by an open batch
    std::vector<RowDelete> owed;     // refused by the store, oldest first
    std::vector<RowDelete> moves;    // a move's, for the next paste or save
};

// Guarded by the database lock.
DeleteLists& lists() {
    static auto* made = [] {
        auto* l = new DeleteLists;
        platform::registerReset("RowDeleteBatch.lists", [l] {
            l->waiting.clear();
            l->owed.clear();
            l->moves.clear();
        });
        return l;
    }();
    return *made;
}

thread_local int depth = 0;
thread_local int moveDepth = 0;  // open batches of Write::WithNext

// One delete; a statement that does not prepare is reported here when the failure is not
// passing (a passing one is owed and told with the rest).
platform::SqlResult runOne(platform::Database& db, const RowDelete& d, bool* reported = nullptr) {
    auto use = d.statement->use(db);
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

// Not written: owed again, a move's still waiting for its paste.
void owe(const RowDelete& d) {
    platform::DatabaseLock lock;
    (d.move ? lists().moves : lists().owed).push_back(d);
}

// The owed deletes first (with `withMoves` the held ones of moves too), then `rows`: together
// in one transaction when there are several, else (or when that fails) one by one. See the
// header for what a failure does.
void writeDeletes(std::vector<RowDelete> rows, bool withMoves) {
    platform::DatabaseLock lock;
    platform::Database* db = rowsupport::database();
    // A closed store: the process is ending (its close ran the waiting deletes) or resetting.
    if (db == nullptr || !db->isOpen()) return;
    std::vector<RowDelete> all = std::move(lists().owed);
    lists().owed.clear();
    if (withMoves) {
        all.insert(all.end(), lists().moves.begin(), lists().moves.end());
        lists().moves.clear();
    }
    all.insert(all.end(), rows.begin(), rows.end());
    if (all.empty()) return;
    // A save's transaction that the store refused, or lost: its commit tells why, once. A store
    // opened read-only was told of when it was found.
    if (!rowsupport::canWrite()) {
        for (const RowDelete& d : all) owe(d);
        return;
    }

    db->deferSyncs(true);
    std::optional<platform::SqlResult> refused;
    bool together = false;
    // Inside a save's transaction the deletes join that one, one by one.
    if (all.size() > 1 && !db->inTransaction()) {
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
            SaveJournal::writeFailed(r);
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

void runDeletes(std::vector<RowDelete> rows, bool withMoves = false) {
    platform::DatabaseLock lock;
    writeDeletes(std::move(rows), withMoves);
    PV_CHECK_INVARIANT(RowDeleteBatch::verify());
}

void runWaiting() {
    platform::DatabaseLock lock;
    std::vector<RowDelete> rows = std::move(lists().waiting);
    lists().waiting.clear();
    runDeletes(std::move(rows));
}

}  // namespace

RowDeleteBatch::RowDeleteBatch(Write write) : move_(write == Write::WithNext) {
    ++depth;
    if (move_) ++moveDepth;
}

RowDeleteBatch::~RowDeleteBatch() {
    if (move_) --moveDepth;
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
    if (moveDepth > 0) {
        lists().moves.push_back({&held, id, true});
        return true;
    }
    db->setBeforeNextStatement(runWaiting);
    lists().waiting.push_back({&held, id});
    return true;
}

void RowDeleteBatch::run(platform::HeldStatement& held, uint64_t id) { runDeletes({{&held, id}}); }

void RowDeleteBatch::writeOwed() { runDeletes({}, true); }

bool RowDeleteBatch::forget(platform::HeldStatement& held, uint64_t id) {
    platform::DatabaseLock lock;
    bool found = false;
    for (auto* list : {&lists().waiting, &lists().owed, &lists().moves}) {
        found = std::erase_if(*list, [&](const RowDelete& d) { return d.statement == &held && d.id == id; }) > 0 || found;
    }
    PV_CHECK_INVARIANT(verify());
    return found;
}

std::size_t RowDeleteBatch::owedCount() {
    platform::DatabaseLock lock;
    return lists().owed.size() + lists().moves.size();
}

std::vector<uint64_t> RowDeleteBatch::owedIDs(const platform::HeldStatement& held) {
    platform::DatabaseLock lock;
    std::vector<uint64_t> ids;
    for (const auto* list : {&lists().owed, &lists().moves})
        for (const RowDelete& d : *list)
            if (d.statement == &held) ids.push_back(d.id);
    return ids;
}

std::string RowDeleteBatch::verify() {
    platform::DatabaseLock lock;
    std::set<std::pair<const platform::HeldStatement*, uint64_t>> seen;
    for (const auto& [what, list] : {std::pair{"waiting", &lists().waiting}, std::pair{"owed", &lists().owed},
                                     std::pair{"held", &lists().moves}}) {
        for (const RowDelete& d : *list) {
            if (d.statement == nullptr) return std::string("a ") + what + " delete names no statement";
            if (d.id == 0) return std::string("a ") + what + " delete of row 0";
            if (d.move != (list == &lists().moves)) return std::string("a ") + what + " delete in the wrong list";
            if (!seen.emplace(d.statement, d.id).second)
                return std::string("the delete of row ") + std::to_string(d.id) + " is pending twice (again " + what + ")";
        }
    }
    return {};
}
