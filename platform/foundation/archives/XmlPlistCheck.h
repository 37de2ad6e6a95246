#pragma once
// A look at an XML property list before libplist reads it: its XML reader recurses once per
// element, so a file of a few hundred kilobytes of nested elements would exhaust the stack, and
// it builds a node per element. This counts open elements without parsing anything else and
// refuses nesting past the binary check's bound (kMaxPlistNesting), or more elements than the
// caller takes.
//
// It also refuses text libplist would not carry as it stands: bytes that are not well-formed
// UTF-8 (a stray byte, an overlong form, an encoded surrogate) and NUL. libplist reads them
// into its strings, but its binary form cuts a string at such a byte or changes it, so keys
// that differ only after it would become one; XML readers refuse such a document as not
// well-formed. The rest is left to libplist.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::archive_format {

// Empty when libplist may read the bytes; otherwise why not. Past `maxNodes` elements (keys,
// values and containers) the bytes are refused as checkBinaryPlistShape refuses them
// (isExpansionRefusal).
std::string checkXmlPlistShape(const std::uint8_t* data, std::size_t size, std::uint64_t maxNodes = UINT64_MAX);

}  // namespace platform::archive_format
