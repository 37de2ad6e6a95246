#pragma once
// The room left on the file system that holds a path: what this process may still write there
// (statvfs's blocks available to it). Tests pretend a disk of a given room.
#include <cstdint>
#include <optional>
#include <string>

namespace platform::freespace {

// Bytes this process may still write on the file system of `path` (a file or folder that
// exists); nothing when it cannot be asked.
std::optional<std::uint64_t> at(const std::string& path);

// Tests: from now on at() answers `bytes` for every path, until called with nothing or the
// process state is reset.
void pretend(std::optional<std::uint64_t> bytes);

}  // namespace platform::freespace
