#pragma once
// Helpers shared by the record row code (objects, links, object links, the diagram cache):
// the shared delegate's connection and the report of a held statement that failed to prepare.
#include "platform/foundation/Database.h"
#include "platform/foundation/HeldStatement.h"

namespace rowsupport {

// The shared delegate's connection, or nothing without a delegate. Unlike the registries,
// an unopened database is handed out: preparing on it fails and that failure is reported.
platform::Database* database();

void reportPrepareFailure(const platform::HeldStatement::Use& use);

}  // namespace rowsupport
