#include "exchange/CloudPublishedMark.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "core/AppDelegate_Base.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/log/Log.h"
#include "platform/services/cloud/FolderCloudContainer.h"

namespace cloudmark {
namespace {

namespace fs = std::filesystem;

// A mark file holds a number and a line end.
constexpr uint64_t kFileBytes = 32;
constexpr size_t kLongestBase = 64;
// The most identifiers a store gives: one a row it inserts, and SQLite inserts well under a
// million rows a second, so a store that did nothing else for 285 years would reach 2^53. Far
// below the end of the identifiers SQLite has (2^63 - 1): a store raised to a note it believes
// still gives identifiers for as long again, a thousand times over.
constexpr int64_t kMostIdentities = int64_t{1} << 53;

// A base GUID names a file only when it is a plain word (a store made it from a UUID).
bool isFileName(const std::string& base) {
    return !base.empty() && base.size() <= kLongestBase && std::all_of(base.begin(), base.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// A number of identifiers; nothing for other text. `beyond`, when given, is set for a number
// past what a store gives (read as nothing too).
std::optional<int64_t> number(std::string_view s, bool* beyond = nullptr) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    int64_t n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && n > kMostIdentities)) {
        if (beyond) *beyond = true;
        return std::nullopt;
    }
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return n;
}

std::string filePath(const std::string& root, const std::string& base) {
    return (fs::path(root) / kMarksFolder / base).string();
}

// The note's number; nothing for a file that is not there, and for one that holds no number a
// store gives (other text, a number past what a store gives, more bytes than a note holds, not
// a regular file), which is passed over: the next write puts the store's own number there. With
// `tell`, a note passed over is logged, once for each reading.
std::optional<int64_t> readFile(const std::string& path, bool tell = false) {
    auto bytes = platform::FileManager::contents(path, kFileBytes);
    std::optional<int64_t> n;
    std::string why;
    if (!bytes) {
        if (!platform::FileManager::fileExists(path)) return std::nullopt;
        why = "cannot be read (" + bytes.error + ")";
    } else {
        bool beyond = false;
        n = number(std::string_view(reinterpret_cast<const char*>(bytes.value->data()), bytes.value->size()), &beyond);
        if (!n) why = beyond ? "names more than a store gives" : "holds no number of identities";
    }
    if (!why.empty() && tell)
        platform::log::warning("The note of the identities published in " + platform::log::quoted(path) + " " + why +
                               ": it is passed over");
    return n;
}

// The mark the user defaults remember.
std::optional<Mark> kept() {
    const auto text = platform::UserDefaults::standard().stringForKey(kMarkKey);
    if (!text) return std::nullopt;
    const size_t first = text->find('\t');
    const size_t second = first == std::string::npos ? first : text->find('\t', first + 1);
    if (second == std::string::npos) return std::nullopt;
    auto highest = number(std::string_view(*text).substr(0, first));
    if (!highest) return std::nullopt;
    return Mark{text->substr(second + 1), text->substr(first + 1, second - first - 1), *highest};
}

}  // namespace

std::optional<Mark> toPublish(const std::string& root) {
    auto app = AppDelegate_Base::sharedDelegate();
    if (!app || !app->baseGUID() || !isFileName(*app->baseGUID()) || root.empty()) return std::nullopt;
    const auto highest = app->highestIdentity();
    // Never a number the reader passes over.
    if (!highest || *highest <= 0 || *highest > kMostIdentities) return std::nullopt;
    const Mark mark{root, *app->baseGUID(), *highest};
    if (auto known = kept(); known && known->root == root && known->base == mark.base && known->highest >= *highest)
        return std::nullopt;
    return mark;
}

bool write(const Mark& mark) {
    const std::string path = filePath(mark.root, mark.base);
    // Never lowered: a number above this one stays (written before the store lost rows).
    const int64_t highest = std::max(mark.highest, readFile(path).value_or(0));
    auto written = platform::FileManager::createDirectory(fs::path(path).parent_path().string());
    if (written) written = platform::AtomicFile::write(path, std::to_string(highest) + "\n");
    if (!written) {
        platform::log::warning("Cannot note the identities this store published in the cloud folder: " + written.error);
        return false;
    }
    platform::UserDefaults::standard().setObject(std::to_string(highest) + "\t" + mark.base + "\t" + mark.root, kMarkKey);
    return true;
}

Found follow() {
    auto app = AppDelegate_Base::sharedDelegate();
    if (!app || !app->baseGUID() || !isFileName(*app->baseGUID())) return Found::Nothing;
    const std::string base = *app->baseGUID();
    const auto known = kept();
    // Where the marks were written; before any was, the cloud folder the user chose.
    std::string root = known ? known->root : std::string();
    if (root.empty())
        root = platform::UserDefaults::standard().stringForKey(platform::services::kCloudFolderKey).value_or("");
    if (root.empty()) return Found::Nothing;
    const auto published = readFile(filePath(root, base), true);
    const auto highest = app->highestIdentity();
    if (!published || !highest || *published <= *highest) return Found::Nothing;
    platform::log::info("This store published identities it no longer holds (" + std::to_string(*published) +
                        " above " + std::to_string(*highest) + "): it takes a new base");
    // Whatever becomes of the base (a new one may not be stored), no record made from here on
    // takes an identifier it published.
    app->keepIdentitiesAbove(*published);
    const bool remembered = known && known->base == base && known->highest >= *published;
    return remembered ? Found::StoreBehind : Found::HomeBehind;
}

}  // namespace cloudmark
