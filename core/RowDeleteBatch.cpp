#include "core/RowDeleteBatch.h"

#include <utility>
#include <vector>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/RowSupport.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/runtime/Reset.h"

namespace {

struct Waiting {
    platform::HeldStatement* held;
    uint64_t id;
};

// Guarded by the database lock.
std::vector<Waiting>& waiting() {
    static auto* list = [] {
        auto* made = new std::vector<Waiting>;
        platform::registerReset("RowDeleteBatch.waiting", [made] { made->clear(); });
        return made;
    }();
    return *list;
}

thread_local int depth = 0;

// One delete; with `report`, a failure is reported as a delete of its own reports it.
bool runOne(platform::Database& db, const Waiting& w, bool report) {
    auto use = w.held->use(db);
    if (!use) {
        if (report) rowsupport::reportPrepareFailure(use);
        return false;
    }
    use->bindInt64(1, static_cast<int64_t>(w.id));
    platform::SqlResult r = use->execute();
    if (!r && report) AppDelegate_Base::reportShared(errortext::make(errortext::kDelete, r.message()));
    return r.ok();
}

void runWaiting() {
    platform::Database* db = rowsupport::database();
    platform::DatabaseLock lock;
    std::vector<Waiting> rows = std::move(waiting());
    waiting().clear();
    if (rows.empty() || db == nullptr || !db->isOpen()) return;
    db->deferSyncs(true);
    bool together = false;
    if (rows.size() > 1) {
        platform::Transaction transaction(*db);
        if (transaction.active()) {
            together = true;
            for (const Waiting& w : rows) {
                if (!runOne(*db, w, false)) {
                    together = false;
                    break;
                }
            }
            // Not committed: the transaction's end rolls it back.
            if (together) together = transaction.commit().ok();
        }
    }
    if (!together) {
        for (const Waiting& w : rows) runOne(*db, w, true);
    }
    db->deferSyncs(false);
}

}  // namespace

RowDeleteBatch::RowDeleteBatch() { ++depth; }

RowDeleteBatch::~RowDeleteBatch() {
    if (--depth > 0) return;
    platform::DatabaseLock lock;
    if (waiting().empty()) return;
    if (platform::Database* db = rowsupport::database()) db->setBeforeNextStatement(nullptr);
    runWaiting();
}

bool RowDeleteBatch::defer(platform::HeldStatement& held, uint64_t id) {
    if (depth == 0) return false;
    platform::Database* db = rowsupport::database();
    if (db == nullptr || !db->isOpen()) return false;
    platform::DatabaseLock lock;
    db->setBeforeNextStatement(runWaiting);
    waiting().push_back({&held, id});
    return true;
}
