#pragma once
// How much of a document from outside each reader takes. A file past its bound is refused
// unread, with a plain message; no reader holds more than this of one file.
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "exchange/LntZip.h"

namespace documentlimits {

// A single-diagram archive: a ".pvd" file to import, and the body of a cloud document. As
// large as one entry of an exchange file may be.
inline constexpr std::uint64_t kDiagramArchiveBytes = LntZipReader::kMaxEntryBytes;

// The objects one diagram of an imported file may hold. The import runs the new tree under the
// import folder, and every object whose run completes (every start object of a plan, at once)
// has its diagram's completion checked over all the diagram's runs: that costs the square of
// the objects, a few seconds at this many, hours at a million. A file with a larger diagram is
// refused before anything of it is merged, with a message that says so.
inline constexpr std::uint64_t kImportedDiagramObjects = 10000;

// The bound of a file to import, by its kind (its extension, in any case); nothing for a kind
// the importer does not read.
inline std::optional<std::uint64_t> importLimit(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".pvd") return kDiagramArchiveBytes;
    if (extension == ".lnt") return LntZipReader::kMaxFileBytes;
    return std::nullopt;
}

}  // namespace documentlimits
