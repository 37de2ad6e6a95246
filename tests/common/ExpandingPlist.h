#pragma once
// A binary property list that is small on disk and large once read: a dictionary of one key
// whose array holds `references` references to one array of three booleans. Each reference is
// one byte, but libplist builds a copy of the shared array at each: four nodes a reference.
#include <cstdint>
#include <string>

namespace plenvio_test {

inline std::string expandingBinaryPlist(std::uint32_t references, const std::string& key = "focusObjectID") {
    std::string out = "bplist00";
    std::uint32_t offsets[7];
    auto big = [&out](std::uint64_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    offsets[0] = static_cast<std::uint32_t>(out.size());
    out += "\xD1\x01\x02";  // {object 1: object 2}
    offsets[1] = static_cast<std::uint32_t>(out.size());
    out += static_cast<char>(0x5F);  // a string whose length follows as an integer
    out += static_cast<char>(0x12);
    big(key.size(), 4);
    out += key;
    offsets[2] = static_cast<std::uint32_t>(out.size());
    out += static_cast<char>(0xAF);  // an array whose count follows as an integer
    out += static_cast<char>(0x12);
    big(references, 4);
    out.append(references, '\x03');
    offsets[3] = static_cast<std::uint32_t>(out.size());
    out += "\xA3\x04\x05\x06";  // [object 4, object 5, object 6]
    for (int i = 4; i < 7; ++i) {
        offsets[i] = static_cast<std::uint32_t>(out.size());
        out += '\x09';  // true
    }
    const std::uint64_t table = out.size();
    for (std::uint32_t o : offsets) big(o, 4);
    out.append(6, '\0');
    out += '\x04';  // offset size
    out += '\x01';  // reference size
    big(7, 8);      // objects
    big(0, 8);      // top object
    big(table, 8);
    return out;
}

}  // namespace plenvio_test
