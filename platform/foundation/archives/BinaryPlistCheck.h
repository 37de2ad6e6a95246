#pragma once
// A look at the structure of a binary property list before libplist reads it. libplist
// recurses once per nesting level and builds a separate copy of an object at every
// reference to it, so a few hundred bytes of deeply nested or heavily shared containers
// would exhaust its stack or memory. This walks the object table without recursion and
// refuses such input; everything it does not look at (the values themselves) is left to
// libplist.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::archive_format {

// Empty when libplist may read the bytes; otherwise why not.
std::string checkBinaryPlistShape(const std::uint8_t* data, std::size_t size);

}  // namespace platform::archive_format
