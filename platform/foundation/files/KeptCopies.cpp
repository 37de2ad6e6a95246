#include "platform/foundation/files/KeptCopies.h"

#include <algorithm>
#include <filesystem>

#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr std::size_t kMaxDigits = 9;

struct Copy {
    std::uint64_t number = 0;  // NAME is 1
    std::string path;
};

std::string numbered(const std::string& name, std::uint64_t number) {
    return number == 1 ? name : name + "-" + std::to_string(number);
}

// The number of the copy `file` names under `base`, or 0 when it is no copy of it.
std::uint64_t numberOf(const std::string& file, const std::string& base) {
    if (file == base) return 1;
    if (file.size() <= base.size() + 1 || !file.starts_with(base) || file[base.size()] != '-') return 0;
    const std::string_view digits = std::string_view(file).substr(base.size() + 1);
    if (digits.size() > kMaxDigits || digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const std::uint64_t n = std::stoull(std::string(digits));
    return n >= 2 ? n : 0;
}

std::vector<Copy> copiesOf(const std::string& name) {
    const fs::path at(name);
    const std::string base = at.filename().string();
    const fs::path folder = at.has_parent_path() ? at.parent_path() : fs::path(".");
    std::vector<Copy> out;
    auto listed = FileManager::contentsOfDirectory(folder.string());
    if (!listed) return out;
    for (const FileEntry& entry : *listed.value)
        if (const std::uint64_t n = numberOf(entry.name, base); n != 0) out.push_back({n, numbered(name, n)});
    std::sort(out.begin(), out.end(), [](const Copy& a, const Copy& b) { return a.number < b.number; });
    return out;
}

// Puts the newest copy in place with `make` (given its path), then keeps the ceiling.
template <class Make>
KeptCopy keepNewest(const std::string& name, Make&& make) {
    std::vector<Copy> copies = copiesOf(name);
    Copy newest{copies.empty() ? 1 : copies.back().number + 1, {}};
    newest.path = numbered(name, newest.number);
    KeptCopy out;
    out.status = make(newest.path);
    if (!out.status) return out;
    copies.push_back(newest);

    // The oldest after the first goes; one that cannot be removed stays, and the next goes.
    for (std::size_t i = 1; copies.size() > KeptCopies::kCeiling && i + 1 < copies.size();) {
        std::error_code ec;
        fs::remove(copies[i].path, ec);  // a link itself, never what it names; a folder only when empty
        if (ec) {
            if (out.notRemoved.empty()) out.notRemoved = copies[i].path + ": " + ec.message();
            ++i;
            continue;
        }
        out.removed.push_back(copies[i].path);
        copies.erase(copies.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Numbered from NAME up again, in order: each moves down to a number no copy holds any
    // more, so the order holds after every step.
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const std::uint64_t number = i + 1;
        if (copies[i].number == number) continue;
        const std::string to = numbered(name, number);
        if (!FileManager::moveItem(copies[i].path, to)) break;
        copies[i] = {number, to};
    }
    out.path = copies.back().path;
    return out;
}

}  // namespace

std::string KeptCopy::said() const {
    std::string out;
    if (!removed.empty()) {
        out += "; " + removed.front() + (removed.size() > 1 ? " and " + std::to_string(removed.size() - 1) + " more" : "") +
               ", the oldest after the first, " + (removed.size() > 1 ? "were" : "was") +
               " removed and the later copies numbered down (at most " + std::to_string(KeptCopies::kCeiling) +
               " are kept: the first and the newest)";
    }
    if (!notRemoved.empty()) out += "; a copy past the ceiling could not be removed (" + notRemoved + ")";
    return out;
}

KeptCopy KeptCopies::moveAside(const std::string& path, const std::string& name) {
    return keepNewest(name, [&](const std::string& to) { return FileManager::moveItem(path, to); });
}

KeptCopy KeptCopies::keep(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    return keepNewest(name, [&](const std::string& to) { return AtomicFile::write(to, bytes); });
}

std::vector<std::string> KeptCopies::list(const std::string& name) {
    std::vector<std::string> out;
    for (Copy& c : copiesOf(name)) out.push_back(std::move(c.path));
    return out;
}

}  // namespace platform
