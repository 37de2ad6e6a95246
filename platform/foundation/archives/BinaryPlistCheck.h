#pragma once
// A look at the structure of a binary property list before libplist reads it. libplist
// recurses once per nesting level and builds a separate copy of an object at every
// reference to it, so a few hundred bytes of deeply nested or heavily shared containers
// would exhaust its stack or memory. This walks the reachable objects without recursion
// (each one's marker and extent checked by BinaryPlistReader) and refuses such input; the
// values themselves are left to libplist.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::archive_format {

// Empty when libplist may read the bytes; otherwise why not.
std::string checkBinaryPlistShape(const std::uint8_t* data, std::size_t size);

}  // namespace platform::archive_format
