#pragma once
// Byte-level changes to archives the project wrote, as damage in transit makes them, and the
// keeping of the fuzz runs' seeds as files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace exchangetest {

// The offset of the object that holds `value` as a one-byte integer (marker 0x10, then the
// byte) in a binary property list. The writer keeps one object per scalar, so every integer
// of that value in the archive is this one object.
inline std::optional<size_t> oneByteIntegerObject(const std::vector<uint8_t>& plist, uint8_t value) {
    if (plist.size() < 40) return std::nullopt;
    const uint8_t* trailer = plist.data() + plist.size() - 32;
    auto bigEndian = [](const uint8_t* p, size_t n) {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
        return v;
    };
    const size_t offsetSize = trailer[6];
    const uint64_t count = bigEndian(trailer + 8, 8);
    const uint64_t table = bigEndian(trailer + 24, 8);
    if (offsetSize == 0 || table + count * offsetSize > plist.size() - 32) return std::nullopt;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = bigEndian(plist.data() + table + i * offsetSize, offsetSize);
        if (at + 1 < plist.size() && plist[at] == 0x10 && plist[at + 1] == value) return static_cast<size_t>(at);
    }
    return std::nullopt;
}

// The archive with its integer 1 made 100: one byte, which in a diagram's archive turns the
// diagram's type 1 into 100 (and every other 1 with it).
inline std::vector<uint8_t> withOneMadeHundred(std::vector<uint8_t> archive) {
    if (auto at = oneByteIntegerObject(archive, 1)) archive[*at + 1] = 100;
    return archive;
}

// The seeds of the bounded fuzz runs are the coverage-guided fuzzers' seeds too: with
// PLENVIO_FUZZ_SEEDS set to a folder (tests/fuzz/corpus), a run writes each seed there as
// <fuzzer>/<name>, which is how the committed corpus was made.
inline void keepFuzzSeed(const std::string& fuzzer, const std::string& name, const std::vector<uint8_t>& bytes) {
    const char* folder = std::getenv("PLENVIO_FUZZ_SEEDS");
    if (folder == nullptr || *folder == '\0') return;
    const std::filesystem::path dir = std::filesystem::path(folder) / fuzzer;
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace exchangetest
