/*
 * Tells document bodies apart by fingerprint and keeps the recent ones as a list in the user
 * defaults. isKnown and remember read that list afresh under one mutex, so no second copy has to
 * be kept in step; fileHolds uses neither list nor lock and compares a file's bytes with a given
 * fingerprint.
 */
#include "exchange/CloudDocumentLedger.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/FileManager.h"

namespace clouddocuments {
namespace {

std::mutex& ledgerMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

std::string fingerprint(const std::vector<uint8_t>& bytes) {
    uLong crc = crc32(0L, Z_NULL, 0), adler = adler32(0L, Z_NULL, 0);
    // zlib takes lengths as uInt: long bodies go in slices.
    constexpr size_t kSlice = 1u << 30;
    // An empty body skips the loop and keeps the checksums' start values, giving
    // 0-00000000-00000001.
    for (size_t at = 0; at < bytes.size(); at += kSlice) {
        const auto n = static_cast<uInt>(std::min(kSlice, bytes.size() - at));
        crc = crc32(crc, bytes.data() + at, n);
        adler = adler32(adler, bytes.data() + at, n);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%zx-%08lx-%08lx", bytes.size(), crc, adler);
    return text;
}

bool isKnown(const std::string& fp) {
    std::lock_guard<std::mutex> guard(ledgerMutex());
    auto list = platform::UserDefaults::standard().stringArrayForKey(kLedgerKey).value_or(std::vector<std::string>{});
    return std::find(list.begin(), list.end(), fp) != list.end();
}

void remember(const std::string& fp) {
    std::lock_guard<std::mutex> guard(ledgerMutex());
    auto& defaults = platform::UserDefaults::standard();
    auto list = defaults.stringArrayForKey(kLedgerKey).value_or(std::vector<std::string>{});
    auto at = std::find(list.begin(), list.end(), fp);
    // Already the newest: the list would not change, so the defaults are not written.
    if (at != list.end() && at + 1 == list.end()) return;
    // An older entry moves to the end, so trimming from the front drops the one remembered longest
    // ago.
    if (at != list.end()) list.erase(at);
    list.push_back(fp);
    if (list.size() > kLedgerSize) list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - kLedgerSize));
    defaults.setObject(list, kLedgerKey);
}

bool fileHolds(const std::string& path, const std::string& fp) {
    // The fingerprint begins with the body's size (fingerprint above).
    char* end = nullptr;
    // The size is in hex: a text beginning 1f4- reads as 500 and stops at the dash; one without
    // such a start is refused.
    const unsigned long long size = std::strtoull(fp.c_str(), &end, 16);
    if (end == fp.c_str() || *end != '-') return false;
    auto held = platform::FileManager::contents(path, size);
    return held && fingerprint(*held.value) == fp;
}

}  // namespace clouddocuments
