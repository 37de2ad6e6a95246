#include "core/SaveJournal.h"

#include <utility>

#include "core/SaveSet.h"
#include "platform/foundation/runtime/Invariant.h"

namespace {

thread_local SaveJournal* openJournal = nullptr;

constexpr int kNoTransaction = SQLITE_ERROR;
constexpr const char* kTransactionLost = "the transaction was rolled back after an earlier error";

}  // namespace

SaveJournal::SaveJournal(platform::Database& db) : db_(db), outer_(openJournal) {
    if (outer_ != nullptr) {
        joined_ = true;
        return;
    }
    rewrites_.swap(spareRewrites());
    transaction_.emplace(db_, true);
    if (transaction_->active()) {
        openJournal = this;
    } else if (transaction_->beginResult().isPassing()) {
        // The store refuses for now (another connection holds it, it is read-only): open but
        // without a transaction, canWrite() says no to every write until the end.
        refused_ = transaction_->beginResult();
        openJournal = this;
    }
    // Otherwise every write commits on its own: there is nothing to undo.
}

SaveJournal::~SaveJournal() {
    if (!joined_ && !finished_) {
        if (openJournal == this) openJournal = outer_;
        if (transaction_ && transaction_->active()) {
            transaction_->rollback();
            undo();
        }
        PV_CHECK_INVARIANT(verify());
    }
    // The room goes back to the thread, kept when it is the larger.
    rewrites_.clear();
    if (auto& spare = spareRewrites(); rewrites_.capacity() > spare.capacity()) spare.swap(rewrites_);
}

std::vector<SaveJournal::Rewrite>& SaveJournal::spareRewrites() {
    // Always empty between journals: only its capacity outlives one.
    thread_local std::vector<Rewrite> spare;
    return spare;
}

platform::SqlResult SaveJournal::commit() {
    PV_CHECK_INVARIANT(verify());
    if (joined_ || finished_ || !transaction_) return platform::SqlResult::success();
    if (refused_) {
        finished_ = true;
        if (openJournal == this) openJournal = outer_;
        PV_CHECK_INVARIANT(verify());
        // Nothing was written; it is a failure only when something was to be written.
        return heldBack_ ? *refused_ : platform::SqlResult::success();
    }
    if (!transaction_->active()) return platform::SqlResult::success();
    // Row deletes an edit left for the next statement belong inside, with their undo.
    db_.runBeforeNextStatement();
    finished_ = true;
    if (openJournal == this) openJournal = outer_;
    platform::SqlResult result = platform::SqlResult::success();
    if (!db_.inTransaction()) {
        // SQLite ended it after a write failed: that failure says why.
        transaction_->rollback();
        if (storeRefusal_) {
            result = *storeRefusal_;
        } else if (!firstFailure_) {
            result = firstFailure_;
        } else {
            result = platform::SqlResult::failure(kNoTransaction, kNoTransaction, kTransactionLost);
        }
    } else if (storeRefusal_) {
        transaction_->rollback();
        result = *storeRefusal_;
    } else {
        result = transaction_->commit();  // a failed COMMIT is rolled back there
    }
    if (!result) undo();
    undos_.clear();
    rewrites_.clear();
    PV_CHECK_INVARIANT(verify());
    return result;
}

void SaveJournal::remember(std::function<void()> undo) {
    if (openJournal != nullptr) openJournal->undos_.push_back(std::move(undo));
}

void SaveJournal::rememberRewrite(std::weak_ptr<void> record, void (*mark)(void* record)) {
    if (openJournal != nullptr) openJournal->rewrites_.emplace_back(std::move(record), mark);
}

bool SaveJournal::canWrite() {
    if (openJournal == nullptr) return true;
    // After a refusal the whole transaction is rolled back: the rest would be written in vain.
    if (openJournal->db_.inTransaction() && !openJournal->storeRefusal_) return true;
    openJournal->heldBack_ = true;
    return false;
}

bool SaveJournal::isOpen() { return openJournal != nullptr; }

void SaveJournal::writeFailed(const platform::SqlResult& r) {
    if (openJournal == nullptr || r) return;
    if (openJournal->firstFailure_) openJournal->firstFailure_ = r;
    // A damaged file refuses for good: nothing of the transaction may land in it either.
    if ((r.isPassing() || r.isDamage()) && !openJournal->storeRefusal_) openJournal->storeRefusal_ = r;
}

void SaveJournal::undo() {
    // The records given back are marked again; the next saves ask every record all the same.
    SaveSet::distrustAll();
    for (auto it = undos_.rbegin(); it != undos_.rend(); ++it) (*it)();
    undos_.clear();
    for (auto& [record, mark] : rewrites_)
        if (auto r = record.lock()) mark(r.get());
    rewrites_.clear();
}

std::string SaveJournal::verify() const {
    const bool keeps = !undos_.empty() || !rewrites_.empty();
    if (joined_ && (transaction_ || outer_ == nullptr)) return "a joined journal has a transaction of its own or none to join";
    if (openJournal == this && (joined_ || finished_ || outer_ != nullptr || !(refused_ || transaction_->active())))
        return "the thread's open journal is joined, finished, nested or without its transaction";
    if (keeps && openJournal != this) return "undos kept by a journal that is not the thread's open one";
    if (keeps && refused_) return "undos kept though the store refused the transaction";
    if (storeRefusal_ && firstFailure_) return "a write the store refused is not the journal's first failure";
    // A record may be rewritten twice (marked again within the same save, to name rows written
    // after it): marking it again commutes, so both entries stand.
    for (const auto& rewrite : rewrites_)
        if (rewrite.second == nullptr) return "a rewrite without a way to mark its record";
    return {};
}
