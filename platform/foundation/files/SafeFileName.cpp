/*
 * Turns free text into a single file name and finds a variant of it that a folder does not hold
 * yet. safeFileName() filters the text one code point at a time, trims the end, cuts to the byte
 * limit and falls back to a fixed name if nothing remains. uniqueFileName() builds on that result
 * and appends numbers until a name is free.
 */
#include "platform/foundation/files/SafeFileName.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <filesystem>
#include <system_error>

namespace platform {
namespace {

bool trimmedAtStart(char c) { return c == ' ' || c == '.'; }
bool trimmedAtEnd(char c) { return c == ' ' || c == '.'; }

void trimEnd(std::string& s) {
    while (!s.empty() && trimmedAtEnd(s.back())) s.pop_back();
}

// Appends the code point `c` encoded as UTF-8.
void appendCodePoint(std::string& out, UChar32 c) {
    char buf[U8_MAX_LENGTH];
    int32_t n = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(buf), n, U8_MAX_LENGTH, c, error);
    if (!error) out.append(buf, static_cast<std::size_t>(n));
}

}  // namespace

std::string safeFileName(std::string_view text, std::size_t maxBytes) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // The ICU macros index with int32_t, so text beyond INT32_MAX bytes is ignored.
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));

    std::string out;
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT has already moved `i` past the bad bytes, so the loop still advances.
        if (c < 0) continue;  // invalid UTF-8
        if (c == '/' || c == '\\') {
            out += '-';
        } else if (u_charType(c) == U_CONTROL_CHAR) {
            // Line breaks and tabs separate words; other control characters go.
            bool space = c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
            // With `out` still empty no space is added, which keeps the name from starting with
            // one.
            if (space && !out.empty()) out += ' ';
        } else {
            // Applies only until the first character is kept: "..a.b" gives "a.b".
            if (out.empty() && c < 0x80 && trimmedAtStart(static_cast<char>(c))) continue;
            appendCodePoint(out, c);
        }
    }
    trimEnd(out);

    if (out.size() > maxBytes) {
        // Cut after the last whole character that fits.
        const auto* o = reinterpret_cast<const uint8_t*>(out.data());
        int32_t end = 0, j = 0;
        while (j < static_cast<int32_t>(out.size())) {
            UChar32 c;
            U8_NEXT(o, j, static_cast<int32_t>(out.size()), c);
            // `j` is the offset just after the character read, and `end` the last such offset that
            // fits. With maxBytes 4, "abcé" (5 bytes) gives 1, 2, 3, 5, so the cut falls at 3.
            if (static_cast<std::size_t>(j) > maxBytes) break;
            end = j;
        }
        out.resize(static_cast<std::size_t>(end));
        // The cut can expose a new trailing space or dot: "abc def" cut to 4 bytes is "abc ",
        // which becomes "abc".
        trimEnd(out);
    }
    if (out.empty()) out = kSafeFileNameFallback;
    return out;
}

std::string uniqueFileName(const std::string& folder, std::string_view stem, std::string_view extension) {
    const std::string safe = safeFileName(stem);
    const std::string suffix = extension.empty() ? std::string() : "." + std::string(extension);
    for (unsigned n = 1;; ++n) {
        std::string name = n == 1 ? safe + suffix : safe + " " + std::to_string(n) + suffix;
        std::error_code ec;
        // symlink_status() does not follow links, so a dangling link also counts as taken.
        if (!std::filesystem::exists(std::filesystem::symlink_status(std::filesystem::path(folder) / name, ec))) {
            return name;
        }
    }
}

}  // namespace platform
