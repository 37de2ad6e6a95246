#pragma once
// A look at the structure of a binary property list before libplist reads it. libplist
// recurses once per nesting level and builds a separate copy of an object at every
// reference to it, so a few hundred bytes of deeply nested or heavily shared containers
// would exhaust its stack or memory. This walks the reachable objects without recursion
// (each one's marker and extent checked by BinaryPlistReader) and refuses such input; the
// values themselves are left to libplist. The nodes libplist would build are counted without
// building them: each object's count is worked out once (references followed, as libplist
// follows them) and reused wherever it is referred to, so the look is linear in the objects
// and references however much they expand to.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::archive_format {

// How deep objects may lie inside one another, the top object and a value at the bottom each
// counted: the one bound of both checks (an XML list's <plist> element aside), so that what
// is read as XML can always be written again as a binary list.
inline constexpr std::size_t kMaxPlistNesting = 64;

// Empty when libplist may read the bytes; otherwise why not. Past `maxNodes` nodes (every
// container, key and value, each copy of a shared object counted) the bytes are refused.
std::string checkBinaryPlistShape(const std::uint8_t* data, std::size_t size, std::uint64_t maxNodes = UINT64_MAX);

// The refusal of a list whose nodes are past `maxNodes`, and whether a refusal is that one
// (callers tell it from damage).
std::string expansionRefusal(std::uint64_t maxNodes);
bool isExpansionRefusal(const std::string& why);

}  // namespace platform::archive_format
