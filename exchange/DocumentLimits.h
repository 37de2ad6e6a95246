#pragma once
// How much of a document from outside each reader takes. A file past its bound is refused
// unread, with a plain message; no reader holds more than this of one file.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "exchange/LntZip.h"

namespace documentlimits {

// A single-diagram archive: a ".pvd" file to import, and the body of a cloud document. As
// large as one entry of an exchange file may be.
inline constexpr std::uint64_t kDiagramArchiveBytes = LntZipReader::kMaxEntryBytes;

// The objects and links an imported file may hold, together over all its diagrams. Every
// diagram the program holds and writes imports again (a grid of 100,000 processes each linked to
// two neighbours holds 300,000), while a file past it, whose records would take gigabytes, is
// refused before anything is merged. The reader that decodes keeps the bound, on the bytes of
// its one reading of the file: each object and link counts as it is decoded (a record named
// from many places counts at each), and the decoding stops at the bound. So that such a file is
// refused quickly and in little memory, an archive's list is counted whole before its items
// are built, and an exchange document is counted as it streams from the archive, before it is
// held.
inline constexpr std::uint64_t kImportedRecords = 1000000;

// What one record or other value of an exchange document that the reader holds whole (an object
// or link, a calendar, a registry record, a diagram's own members) may take beside its texts:
// its arrays, objects and the values in them, as the reader measures them. Texts take their own
// length (at most the document once), while a list of small values takes several times its text
// (a number 16 bytes and more): a list of two million numbers takes this much. An object the
// program writes with ten thousand assignments and ten thousand material usages (as many as an
// import takes of each registry) takes 13 MB. The document
// is measured as it is checked, before anything of it is held, so a file past it is refused
// before anything is merged, and what an import holds of one document stays within a few times
// its text.
inline constexpr std::uint64_t kImportedValueBytes = std::uint64_t{32} << 20;

// How deep the arrays and objects of an exchange document may nest, counting each container
// that is open: the program writes fewer than ten levels, and a deeper document is refused where
// its text passes the bound (the streamed count keeps no frame past it) and before it is parsed.
inline constexpr std::size_t kImportedNesting = 64;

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
