#pragma once
// Copies of a file kept aside beside it under one name (a file that could not be read, moved
// out of the way; a file as it stood before a write left part of it out): NAME is the first,
// NAME-2, NAME-3, ... the later ones, a higher number always a newer copy.
//
// Invariant: at most kCeiling copies are kept under a name. A new copy is made whole first (a
// copy that fails, on a full disk say, removes nothing and leaves no part behind); then, past
// the ceiling, the oldest copy after the first goes, and the rest are renumbered from NAME up
// in the order they had. The first holds the file before anything of it was left out or moved
// away, the newest the latest state: those two are the most worth having back. A kill at any
// step leaves the copies numbered in the order they were made, and the next copy finishes the
// removal and the renumbering.
//
// Only names of that form count as copies (a number of at most nine digits, without a leading
// zero); a copy that cannot be removed (a folder that was moved aside with files in it) stays,
// and the next oldest after the first goes in its place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/files/FileStatus.h"

namespace platform {

struct KeptCopy {
    FileStatus status;                 // a failure: nothing was kept and nothing removed
    std::string path;                  // the copy made, under its final number
    std::vector<std::string> removed;  // older copies removed to stay within the ceiling, as they were named
    std::string notRemoved;            // why a copy past the ceiling could not be removed, when one could not
    explicit operator bool() const { return status.ok(); }
    // What a log line adds after "kept as PATH": the copy that went, and why.
    std::string said() const;
};

class KeptCopies {
public:
    // Three: the first and the newest, and the one before the newest, so that a copy goes
    // only when it is two copies old. Each copy of a settings file is at most its 16 MB bound,
    // so what a settings file keeps beside it is bounded too.
    static constexpr std::size_t kCeiling = 3;

    // Moves the item at `path` aside as the newest copy under `name` (a path).
    static KeptCopy moveAside(const std::string& path, const std::string& name);
    // Writes `bytes` (atomically, on the disk before it returns) as the newest copy under `name`.
    static KeptCopy keep(const std::vector<std::uint8_t>& bytes, const std::string& name);
    // The copies kept under `name`, the first first and the newest last.
    static std::vector<std::string> list(const std::string& name);
};

}  // namespace platform
