#pragma once
// A look at the shape of an XML property list before libplist reads it: its XML reader
// recurses once per element, so a file of a few hundred kilobytes of nested elements would
// exhaust the stack, and it builds a node per element. This counts open elements without
// parsing anything else and refuses nesting past the binary check's bound (kMaxPlistNesting),
// or more elements than the caller takes; the rest is left to libplist.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::archive_format {

// Empty when libplist may read the bytes; otherwise why not. Past `maxNodes` elements (keys,
// values and containers) the bytes are refused as checkBinaryPlistShape refuses them
// (isExpansionRefusal).
std::string checkXmlPlistShape(const std::uint8_t* data, std::size_t size, std::uint64_t maxNodes = UINT64_MAX);

}  // namespace platform::archive_format
