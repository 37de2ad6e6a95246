#pragma once
// Converting text to and from the byte encodings the exports offer. A character the encoding
// cannot represent, or bytes that are not valid in it, make the conversion fail: nothing is
// substituted.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The values are the platform's encoding numbers, which settings and job parameters store.
enum class StringEncoding : std::uint64_t {
    ASCII = 1,
    UTF8 = 4,
    Unicode = 10,  // UTF-16: written with a byte-order mark, little-endian
    WindowsCP1251 = 11,
    MacOSRoman = 30,
};

// Nothing for a number that is not one of the above.
std::optional<StringEncoding> stringEncodingFromNumber(std::uint64_t number);

std::optional<std::vector<std::uint8_t>> encodeString(std::string_view utf8, StringEncoding encoding);
// UTF-16 honours a byte-order mark and reads big-endian without one.
std::optional<std::string> decodeString(const std::vector<std::uint8_t>& bytes, StringEncoding encoding);

}  // namespace platform
