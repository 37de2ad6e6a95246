#pragma once
// A look at the nesting of an XML property list before libplist reads it: its XML reader
// recurses once per element, so a file of a few hundred kilobytes of nested elements would
// exhaust the stack. This counts open elements without parsing anything else and refuses
// nesting no property list of ours comes near; the rest is left to libplist.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::archive_format {

// Empty when libplist may read the bytes; otherwise why not.
std::string checkXmlPlistNesting(const std::uint8_t* data, std::size_t size);

}  // namespace platform::archive_format
