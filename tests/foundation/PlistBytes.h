#pragma once
// A property list tree made with libplist, as the bytes of a binary property list.
#include <plist/plist.h>

#include <cstdint>
#include <vector>

namespace archive_test {

// Takes the tree and frees it.
inline std::vector<std::uint8_t> toBinary(plist_t root) {
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    std::vector<std::uint8_t> out(bytes, bytes + length);
    plist_to_bin_free(bytes);
    plist_free(root);
    return out;
}

}  // namespace archive_test
