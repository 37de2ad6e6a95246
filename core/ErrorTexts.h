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

template <class... Args>
std::string make(const char* key, const Args&... args) {
    return platform::format(platform::localized(key), args...);
}

}  // namespace errortext
