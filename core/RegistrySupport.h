#pragma once
// Row and archive helpers shared by the three registries (work resources, materials,
// locations; the object rows bind their dates here too): statements held for the process,
// one per SQL text, used under the database lock, optional texts and dates, icons as PNG, the object paths that name an entry.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Vocabulary.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/database/HeldStatement.h"

namespace platform {
class Image;
class KeyedArchiver;
class KeyedUnarchiver;
}  // namespace platform

namespace registry {

// (diagram identifier, object identifier) of an object that names an entry.
using PathSet = std::set<std::pair<uint64_t, uint64_t>>;

// The shared delegate's connection, or nothing without a delegate or an open database.
platform::Database* database();

// The process's held statement for the SQL text, made on first request.
platform::HeldStatement& heldStatement(const char* sql);

void reportStep(const char* key, const platform::SqlResult& r);

void bindDate(platform::Statement& st, int index, const OptDate& d);
// A stored 0 or NULL is no date.
OptDate readDate(const platform::Statement& st, int column);
void bindIcon(platform::Statement& st, int index, const std::shared_ptr<platform::Image>& icon);
// An icon only from a non-empty blob that holds a PNG.
std::shared_ptr<platform::Image> readIcon(const platform::Statement& st, int column);

void encodeIcon(platform::KeyedArchiver& coder, const std::string& key,
                const std::shared_ptr<platform::Image>& icon);
std::shared_ptr<platform::Image> decodeIcon(platform::KeyedUnarchiver& coder, const std::string& key);
void encodeDate(platform::KeyedArchiver& coder, const std::string& key, const OptDate& d);

// The entry's key when it has one, else "<base GUID>-<tag>-<id>"; nothing without a key and
// without a row or a base GUID.
std::optional<std::string> registryGUID(const std::optional<std::string>& key, const char* tag, uint64_t id);

// The localised name of a registry type, or of "Unknown type" outside the list.
std::string typeName(const char* const* names, int32_t count, int32_t type);
template <std::size_t N>
std::string typeName(const char* const (&names)[N], int32_t type) {
    return typeName(names, static_cast<int32_t>(N), type);
}

// Runs the select of (diagramm_id, object_id) rows for the linked id and adds one path per
// row. A set is made at the first row when none was given; nothing comes back when none was
// given and no row was found (also when preparing failed, which is reported).
std::optional<PathSet> objectPathList(const char* sql, uint64_t id, std::optional<PathSet> set);

// Saves every cached diagram through the application's one save, so the object-link table
// holds every current usage.
void saveCachedDiagrams();
// Refreshes the diagram view through the shared delegate.
void updateDiagrammView();

}  // namespace registry
