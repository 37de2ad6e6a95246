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
// and hands out no row id; a success gives the row's id.
std::optional<uint64_t> runSave(platform::Statement& st, bool update, int idIndex, uint64_t id);

}  // namespace rowsupport
