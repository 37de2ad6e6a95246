#pragma once
// One transaction around a group of saves, with the undo of what those saves did to the
// records.
//
// Invariant: while a journal is open on a thread, a save that hands a record a row id, or
// clears its need to be saved, first remembers how to put that back. When the transaction
// does not commit (COMMIT fails, or SQLite ended the transaction itself after an error such
// as a full disk), the journal rolls back and runs the undos newest first: every record
// written in it gets back its earlier row id and its need to be saved, so the next save
// writes them all and no record keeps an id that a later row may take.
// Journals nest: an inner one joins the open one, which alone commits.
//
// All or nothing against the store: a write the store refuses for now (busy, full, read-only,
// an I/O error: SqlResult::isPassing) or for good (the file is damaged: SqlResult::isDamage)
// keeps the whole transaction from committing, so what the journal wrote is never half in the
// file (a moved object's delete without its insert).
// A write the data refuses (a constraint, a trigger) is reported on its own and the rest
// commits.
//
// The transaction takes the write lock as it begins. When the store refuses the begin for now
// (another connection holds the file, after one wait; the store is read-only), the journal
// then writes nothing (every record stays marked, nothing is reported row by row) and its
// commit gives that failure when a write was held back, so the caller tells it once and the
// next save tries again. A journal that had nothing to write succeeds.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/database/Database.h"

class SaveJournal {
public:
    explicit SaveJournal(platform::Database& db);
    ~SaveJournal();  // not committed: rolled back and undone
    SaveJournal(const SaveJournal&) = delete;
    SaveJournal& operator=(const SaveJournal&) = delete;

    // Commits the transaction (an inner journal leaves that to the open one and succeeds).
    // On failure everything is undone and the failure comes back, not yet reported: the
    // store's refusal, or why the transaction was lost.
    platform::SqlResult commit();
    // The first failure a write of this journal met (success when none): why a committed
    // journal still left a row out.
    const platform::SqlResult& firstFailure() const { return firstFailure_; }

    // Registers an undo with the thread's open journal; without one the save stands on its
    // own and nothing is kept.
    static void remember(std::function<void()> undo);
    // The undo of a row rewritten in place (an update, which hands out no id): `mark` marks
    // the record as needing a save again. Kept without a closure, as an autosave after a
    // large move rewrites many rows; marking again commutes with every other undo, so these
    // run after the others.
    static void rememberRewrite(std::weak_ptr<void> record, void (*mark)(void* record));
    // NO while the thread's journal has lost its transaction, or never had one because the
    // file was busy: a write now would be committed on its own and outlive the undo. The
    // write asked for is owed; the journal's commit tells it.
    static bool canWrite();
    // Whether a journal is open on the calling thread: a write now joins its transaction.
    static bool isOpen();
    // A write inside the thread's open journal failed with `r` (already reported or owed by
    // the writer). A refusal of the store (for now, or damage) keeps the journal from committing.
    static void writeFailed(const platform::SqlResult& r);

    // What breaks the undo list against the journal's state, empty when nothing does: undos
    // are kept only by the thread's open journal (never by one that joined another, finished,
    // or writes without a transaction), none while the store refused the begin (nothing could
    // be written), each rewrite has a way to mark its record, and a store's refusal is also
    // the first failure. Checked as the saves end (commit) and after a rollback.
    std::string verify() const;

private:
    void undo();

    platform::Database& db_;
    std::optional<platform::Transaction> transaction_;
    std::optional<platform::SqlResult> refused_;  // the begin's refusal for now
    std::optional<platform::SqlResult> storeRefusal_;  // a write's passing failure
    platform::SqlResult firstFailure_ = platform::SqlResult::success();
    SaveJournal* outer_ = nullptr;
    bool joined_ = false;
    bool finished_ = false;
    bool heldBack_ = false;  // a write was asked for that canWrite() refused
    std::vector<std::function<void()>> undos_;
    using Rewrite = std::pair<std::weak_ptr<void>, void (*)(void*)>;
    // Its room is the thread's: a journal takes it over as it opens and leaves it, emptied, as
    // it ends, so an autosave of a large move does not fill fresh pages for it each time.
    std::vector<Rewrite> rewrites_;
    static std::vector<Rewrite>& spareRewrites();
};
