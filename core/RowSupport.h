#pragma once
// Helpers shared by the record row code (objects, links, object links, the diagram cache):
// the shared delegate's connection, the report of a held statement that failed to prepare,
// and the insert-or-update step of a save (the registries use that one too).
#include <cstdint>
#include <optional>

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

// Ends a walk over result rows: a last step that is neither a row nor done (a damaged page,
// an I/O error) is reported and keeps the store from being written; NO then.
bool endOfRows(const platform::SqlResult& last);

}  // namespace rowsupport
