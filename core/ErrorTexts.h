#pragma once
// Texts of the database error reports (localisation keys, formatted after localising).
#include <string>

#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"

namespace errortext {

inline constexpr const char* kPrepareStatement = "Failed to prepare statement with message'%s', '%s'.";
inline constexpr const char* kPrepareRow = "Failed to prepare statement with message '%s'.";
inline constexpr const char* kExecute = "Failed to execute with message '%s'.";
inline constexpr const char* kUpdate = "Failed to update database with message '%s'.";
inline constexpr const char* kInsert = "Failed to insert into the database with message '%s'.";
inline constexpr const char* kDelete = "Failed to delete from the database with message '%s'.";
inline constexpr const char* kRead = "Failed to read from the database with message '%s'.";
inline constexpr const char* kReadStopped =
    "Reading from the database stopped with message '%s', so part of what was asked for may be missing. The database "
    "file is not damaged, and changes are saved to it as usual.";
inline constexpr const char* kSaveNotCommitted =
    "Failed to save changes with message '%s'. Nothing was lost: the changes are saved again with the next save.";
inline constexpr const char* kStoreDamaged =
    "The database file is damaged. It is opened read-only, so nothing is saved into it; a copy of the damaged file "
    "was kept as '%s'.";
inline constexpr const char* kStoreUnreadable =
    "The database file cannot be opened. It is left as it is, and nothing is saved into it; a copy was kept as '%s'.";
inline constexpr const char* kStoreNewer =
    "The database file was written by a newer version of Plenvio (data version %li, this version knows %li). It is "
    "opened read-only, so nothing is saved into it; update Plenvio to edit it.";
inline constexpr const char* kFolderNotWritable =
    "The folder '%s' cannot be written, so nothing will be saved. Make it writable, or start Plenvio with PLENVIO_HOME "
    "set to a folder that is, and start it again.";
inline constexpr const char* kStoreInReadOnlyFolder =
    "The database file '%s' (or its folder) cannot be written. It is opened read-only, so nothing is saved into it.";
inline constexpr const char* kNoCopyKept = "no copy could be made: %s";
// Resolving the application's URLs.
inline constexpr const char* kURLNameNotFound = "Not found object with name: %@";
inline constexpr const char* kURLNumberNotFound = "Not found object with number: %ld";
inline constexpr const char* kWrongURL = "Wrong URL: %@";
// An object's external link that the opener refused (a scheme it does not open) or could not hand over.
inline constexpr const char* kLinkNotOpened = "The link was not opened: %@";
inline constexpr const char* kUnknownObjectType = "An object of unknown type %li (row %li) was not loaded.";

template <class... Args>
std::string make(const char* key, const Args&... args) {
    return platform::format(platform::localized(key), args...);
}

}  // namespace errortext
