#include "exchange/ImportQueue.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string_view>

#include "core/AppDelegate_Base.h"
#include "core/Vocabulary.h"
#include "core/screens/AppServices.h"
#include "core/screens/RootScreen.h"
#include "exchange/DocumentLimits.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/OutsideFile.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/URL.h"

namespace importqueue {

// What the list's lines were, when some of them are set aside at a start.
constexpr const char* kUnderWay =
    "The import of %@ was under way when Plenvio last ended, so it is not started again; if it is not in the import "
    "folder, open the file again.";
constexpr const char* kBeyondLimit = "%li more files were waiting to be imported than the %li that may wait at once.";
constexpr const char* kOneBeyondLimit = "1 more file was waiting to be imported than the %li that may wait at once.";
constexpr const char* kNoFile = "%li lines of the list of files to import name no file on this machine.";
constexpr const char* kOneNoFile = "1 line of the list of files to import names no file on this machine.";
constexpr const char* kListedIn = "They are listed in '%@' and are not imported.";
constexpr const char* kOneListedIn = "It is listed in '%@' and is not imported.";
constexpr const char* kNotListed =
    "They could not be listed in '%@' (%@), so they stay in the list of files to import and are set aside again at the "
    "next start.";
constexpr const char* kOneNotListed =
    "It could not be listed in '%@' (%@), so it stays in the list of files to import and is set aside again at the "
    "next start.";
constexpr const char* kUnreadKept =
    "The list of files to import was not read (%@). It was kept as '%@', and the files in it are not imported.";
constexpr const char* kUnreadNotKept =
    "The list of files to import '%@' was not read (%@), and it could not be moved aside (%@). Files handed over are "
    "not kept for import until it is moved away.";
constexpr const char* kListBlocked = "the list of files to import '%@' could not be read and is kept as it is";
constexpr const char* kNotStarted = "The import of %@ was not started: the list of files to import could not be written (%@).";

// Copies of an unread list kept at once: past it the list is not moved, and nothing is kept.
constexpr int kMaxUnreadCopies = 20;

// A file name as it stands in a message: quoted, escaped and cut.
std::string shown(const std::string& path) { return platform::log::quoted(std::filesystem::path(path).filename().string()); }

// Why `path` cannot name a file on this machine, or nothing when it can: an absolute path within
// the system's bound, without control characters. A decoded %00 would end the path for open()
// (ok%00.pvd opens ok), a %0A would split a line of the list.
std::optional<std::string> pathFault(std::string_view path) {
    if (path.empty() || path.front() != '/') return "it is not an absolute path";
    if (path.size() >= PATH_MAX) return "it is longer than a path may be";
    if (std::any_of(path.begin(), path.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return "it holds a control character";
    return std::nullopt;
}

// The path a line of the list names, when it names one this machine can have.
std::optional<std::string> entryPath(std::string_view line) {
    auto url = platform::URL::parse(line);
    if (!url || !url->isFileURL()) return std::nullopt;
    std::string path = url->path();
    if (pathFault(path)) return std::nullopt;
    return path;
}

std::string lineOf(const std::string& path) { return platform::URL::fileURL(path).absoluteString(); }

}  // namespace importqueue

ImportQueue& ImportQueue::shared() {
    static ImportQueue* queue = [] {
        auto* made = new ImportQueue();  // lives for the whole process; reset empties it
        platform::registerReset("ImportQueue", [made] {
            std::lock_guard<std::mutex> lock(made->mutex_);
            made->waiting_.clear();
            made->running_.reset();
            made->keepsList_ = false;
            made->opened_ = false;
            made->blocked_.reset();
            made->unsetAside_.clear();
        });
        return made;
    }();
    return *queue;
}

std::string ImportQueue::listPath() const {
    return (std::filesystem::path(platform::Paths::dataFolder()) / kListFile).string();
}

std::string ImportQueue::setAsidePath() const {
    return (std::filesystem::path(platform::Paths::dataFolder()) / kSetAsideFile).string();
}

void ImportQueue::open(bool keepsList) {
    using namespace importqueue;
    std::lock_guard<std::mutex> lock(mutex_);
    keepsList_ = keepsList;
    // Taken up once a process: what it holds now is the list already.
    if (!keepsList || opened_) return;
    opened_ = true;
    const std::string list = listPath();
    if (!platform::FileManager::fileExists(list)) return;
    auto bytes = platform::FileManager::contents(list, kMaxListBytes);
    if (!bytes) return keepUnreadList(bytes.error);

    std::deque<std::string> left;
    std::vector<std::string> underWay, beyond, noFile;
    const std::size_t room = kMaximumWaiting - std::min(kMaximumWaiting, waiting_.size());
    // Lines looked at on the disk: as many as may wait, so a list of many lines costs one pass
    // over its text and no more than `room` looks.
    std::size_t looked = 0;
    const std::string text(bytes.value->begin(), bytes.value->end());
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view line = std::string_view(text).substr(at, end - at);
        at = end + 1;
        if (line.empty()) continue;
        const bool started = line.starts_with(kStartedMark);
        if (started) line.remove_prefix(std::string_view(kStartedMark).size());
        const auto path = entryPath(line);
        if (!path) {
            noFile.emplace_back(line);
        } else if (started) {
            underWay.push_back(*path);
        } else if (std::find(left.begin(), left.end(), *path) != left.end()) {
            continue;  // listed twice: imported once
        } else if (looked >= room) {
            beyond.push_back(*path);
        } else if (++looked; !platform::FileManager::fileExists(*path)) {
            noFile.emplace_back(line);  // gone since it was handed over: its import could only fail
        } else {
            left.push_back(*path);
        }
    }
    if (!left.empty()) platform::log::info(std::to_string(left.size()) + " files left by the last run wait to be imported");
    // Before anything this run takes: they came first.
    waiting_.insert(waiting_.begin(), left.begin(), left.end());
    if (underWay.empty() && beyond.empty() && noFile.empty()) return;

    std::string message;
    auto say = [&message](const std::string& sentence) { message += (message.empty() ? "" : " ") + sentence; };
    for (const auto& path : underWay) say(platform::format(platform::localized(kUnderWay), shown(path)));
    if (beyond.size() == 1) {
        say(platform::format(platform::localized(kOneBeyondLimit), static_cast<int64_t>(kMaximumWaiting)));
    } else if (!beyond.empty()) {
        say(platform::format(platform::localized(kBeyondLimit), static_cast<int64_t>(beyond.size()),
                             static_cast<int64_t>(kMaximumWaiting)));
    }
    if (noFile.size() == 1) {
        say(platform::localized(kOneNoFile));
    } else if (!noFile.empty()) {
        say(platform::format(platform::localized(kNoFile), static_cast<int64_t>(noFile.size())));
    }
    // An import under way keeps its mark: were its line kept in the list, it must not start.
    std::vector<std::string> lines;
    for (const auto& path : underWay) lines.push_back(kStartedMark + lineOf(path));
    for (const auto& path : beyond) lines.push_back(lineOf(path));
    lines.insert(lines.end(), noFile.begin(), noFile.end());
    say(setAside(lines));
    // Set aside: the next start does not meet them again.
    if (auto written = write(waiting_); !written)
        platform::log::error("The list of files to import could not be written: " + written.error);
    AppDelegate_Base::reportShared(message);
}

void ImportQueue::keepUnreadList(const std::string& why) {
    using namespace importqueue;
    const std::filesystem::path folder = platform::Paths::dataFolder();
    const std::string base = std::filesystem::path(kUnreadListFile).stem().string();
    const std::string extension = std::filesystem::path(kUnreadListFile).extension().string();
    std::string failure = "every name for a copy is taken";
    for (int n = 1; n <= kMaxUnreadCopies; ++n) {
        const std::string to = (folder / (n == 1 ? kUnreadListFile : base + "-" + std::to_string(n) + extension)).string();
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) continue;
        auto moved = platform::FileManager::moveItem(listPath(), to);
        if (moved) {
            AppDelegate_Base::reportShared(
                platform::format(platform::localized(kUnreadKept), platform::log::escaped(why), to));
            return;
        }
        failure = moved.error;
        break;
    }
    blocked_ = platform::format(kListBlocked, listPath());
    AppDelegate_Base::reportShared(platform::format(platform::localized(kUnreadNotKept), listPath(),
                                                    platform::log::escaped(why), platform::log::escaped(failure)));
}

std::string ImportQueue::setAside(const std::vector<std::string>& lines) {
    using namespace importqueue;
    // The set-aside file holds plain file URLs, to be opened again; the mark of an import under
    // way matters only on a line that stays in the list file.
    std::string text;
    for (std::string_view line : lines) {
        if (line.starts_with(kStartedMark)) line.remove_prefix(std::string_view(kStartedMark).size());
        text.append(line).push_back('\n');
    }
    const std::string path = setAsidePath();
    auto added = platform::FileManager::appendToFile(path, text);
    const bool one = lines.size() == 1;
    if (added) return platform::format(platform::localized(one ? kOneListedIn : kListedIn), path);
    unsetAside_.insert(unsetAside_.end(), lines.begin(), lines.end());
    return platform::format(platform::localized(one ? kOneNotListed : kNotListed), path, platform::log::escaped(added.error));
}

platform::FileStatus ImportQueue::take(const std::string& path) {
    if (auto fault = importqueue::pathFault(path))
        return platform::FileStatus::failure(path + " names no file on this machine: " + *fault + ".");
    const std::optional<std::uint64_t> limit = documentlimits::importLimit(path);
    if (!limit) return platform::FileStatus::failure(path + " is not a file Plenvio imports (a .pvd or .lnt file).");
    // Only a regular file within its bound is kept; the import reads it again the same way.
    if (auto file = platform::OutsideFile::open(path, *limit); !file) return platform::FileStatus::failure(file.error());
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_.size() >= kMaximumWaiting)
        return platform::FileStatus::failure(std::to_string(kMaximumWaiting) + " files wait to be imported already; " +
                                             path + " was not taken.");
    std::deque<std::string> entries = waiting_;
    entries.push_back(path);
    if (auto written = write(entries, running_); !written)
        return platform::FileStatus::failure("The file could not be kept for import: " + written.error);
    waiting_ = std::move(entries);
    return platform::FileStatus::success();
}

void ImportQueue::startNext() {
    std::string next;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_ || waiting_.empty()) return;
        next = waiting_.front();
    }
    auto delegate = AppServices::shared();
    auto screen = delegate ? delegate->rootScreen() : nullptr;
    if (!screen || screen->dataFor() != JobNone) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Marked as under way before it starts: a start after a kill finds it so and does not
        // import it a second time.
        if (auto marked = write(waiting_, next); !marked) {
            AppDelegate_Base::reportShared(platform::format(platform::localized(importqueue::kNotStarted),
                                                            importqueue::shown(next), marked.error));
            return;
        }
        running_ = next;
    }
    screen->importFile(next);
    if (screen->dataFor() == JobImportFile) return;
    std::lock_guard<std::mutex> lock(mutex_);
    running_.reset();
    if (auto unmarked = write(waiting_); !unmarked)
        platform::log::error("The list of files to import could not be written: " + unmarked.error);
}

void ImportQueue::ended(const std::string& path, bool stopped) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_ || *running_ != path) return;  // an import the queue did not start
    running_.reset();
    std::deque<std::string> entries = waiting_;
    // Stopped by a quit: it stays, no longer marked, for the next start.
    if (!stopped) {
        auto it = std::find(entries.begin(), entries.end(), path);
        if (it != entries.end()) entries.erase(it);
    }
    if (auto written = write(entries); !written)
        platform::log::error("The list of files to import could not be written: " + written.error + " The next start sets " +
                             platform::log::quoted(path) + " aside.");
    waiting_ = std::move(entries);
}

std::deque<std::string> ImportQueue::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
}

platform::FileStatus ImportQueue::write(const std::deque<std::string>& entries, const std::optional<std::string>& started) {
    if (!keepsList_) return platform::FileStatus::success();
    if (blocked_) return platform::FileStatus::failure(*blocked_);
    std::string text;
    for (const auto& path : entries) {
        if (started && path == *started) text += kStartedMark;
        text += importqueue::lineOf(path) + "\n";
    }
    for (const auto& line : unsetAside_) text += line + "\n";
    const std::string list = listPath();
    if (auto made = platform::FileManager::createDirectory(std::filesystem::path(list).parent_path().string()); !made)
        return made;
    return platform::AtomicFile::write(list, text);
}
