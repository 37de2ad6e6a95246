#include "core/SaveJournal.h"

#include <utility>

#include "core/SaveSet.h"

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
    transaction_.emplace(db_, true);
    if (transaction_->active()) {
        openJournal = this;
    } else if (transaction_->beginResult().isBusy()) {
        // Open but without a transaction: canWrite() says no to every write until the end.
        refused_ = transaction_->beginResult();
        openJournal = this;
    }
    // Otherwise every write commits on its own: there is nothing to undo.
}

SaveJournal::~SaveJournal() {
    if (joined_ || finished_) return;
    if (openJournal == this) openJournal = outer_;
    if (transaction_ && transaction_->active()) {
        transaction_->rollback();
        undo();
    }
}

platform::SqlResult SaveJournal::commit() {
    if (joined_ || finished_ || !transaction_) return platform::SqlResult::success();
    if (refused_) {
        finished_ = true;
        if (openJournal == this) openJournal = outer_;
        return *refused_;
    }
    if (!transaction_->active()) return platform::SqlResult::success();
    finished_ = true;
    if (openJournal == this) openJournal = outer_;
    platform::SqlResult result = platform::SqlResult::success();
    if (db_.inTransaction()) {
        result = transaction_->commit();  // a failed COMMIT is rolled back there
    } else {
        transaction_->rollback();
        result = platform::SqlResult::failure(kNoTransaction, kNoTransaction, kTransactionLost);
    }
    if (!result) undo();
    undos_.clear();
    return result;
}

void SaveJournal::remember(std::function<void()> undo) {
    if (openJournal != nullptr) openJournal->undos_.push_back(std::move(undo));
}

bool SaveJournal::canWrite() { return openJournal == nullptr || openJournal->db_.inTransaction(); }

void SaveJournal::undo() {
    // The records given back are marked again; the next saves ask every record all the same.
    SaveSet::distrustAll();
    for (auto it = undos_.rbegin(); it != undos_.rend(); ++it) (*it)();
    undos_.clear();
}
