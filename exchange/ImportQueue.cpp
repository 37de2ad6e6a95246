#include "exchange/ImportQueue.h"

#include <algorithm>
#include <filesystem>

#include "canvas/screens/kivRootViewController.h"
#include "core/screens/AppDelegate_Shared.h"
#include "exchange/DocumentLimits.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/OutsideFile.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/text/URL.h"

namespace importqueue {

// The list file is ours, but it lies in the data folder: it is read like any outside file.
constexpr std::uint64_t kMaxListBytes = 1 << 20;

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
        });
        return made;
    }();
    return *queue;
}

std::string ImportQueue::listPath() const {
    return (std::filesystem::path(platform::Paths::dataFolder()) / kListFile).string();
}

void ImportQueue::open(bool keepsList) {
    std::lock_guard<std::mutex> lock(mutex_);
    keepsList_ = keepsList;
    // Taken up once a process: what it holds now is the list already.
    if (!keepsList || opened_) return;
    opened_ = true;
    const std::string list = listPath();
    if (!platform::FileManager::fileExists(list)) return;
    auto bytes = platform::FileManager::contents(list, importqueue::kMaxListBytes);
    if (!bytes) {
        platform::log::warning("The files left to import cannot be read: " + bytes.error);
        return;
    }
    std::deque<std::string> left;
    const std::string text(bytes.value->begin(), bytes.value->end());
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        auto url = platform::URL::parse(std::string_view(text).substr(at, end - at));
        if (url && url->isFileURL() && !url->path().empty()) left.push_back(url->path());
        at = end + 1;
    }
    if (!left.empty()) platform::log::info(std::to_string(left.size()) + " files left by the last run wait to be imported");
    // Before anything this run takes: they came first.
    waiting_.insert(waiting_.begin(), left.begin(), left.end());
}

platform::FileStatus ImportQueue::take(const std::string& path) {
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
    if (auto written = write(entries); !written)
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
    auto delegate = AppDelegate_Shared::shared();
    auto screen = delegate ? delegate->diagCont() : nullptr;
    if (!screen || screen->dataFor() != JobNone) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = next;
    }
    screen->importFile(next);
    if (screen->dataFor() == JobImportFile) return;
    std::lock_guard<std::mutex> lock(mutex_);
    running_.reset();
}

void ImportQueue::ended(const std::string& path, bool stopped) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_ || *running_ != path) return;  // an import the queue did not start
    running_.reset();
    if (stopped) return;
    auto it = std::find(waiting_.begin(), waiting_.end(), path);
    if (it == waiting_.end()) return;
    std::deque<std::string> entries = waiting_;
    entries.erase(entries.begin() + (it - waiting_.begin()));
    if (auto written = write(entries); !written)
        platform::log::error("The list of files to import could not be written: " + written.error +
                             " The next start may import " + platform::log::quoted(path) + " again.");
    waiting_ = std::move(entries);
}

std::deque<std::string> ImportQueue::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
}

platform::FileStatus ImportQueue::write(const std::deque<std::string>& entries) {
    if (!keepsList_) return platform::FileStatus::success();
    std::string text;
    for (const auto& path : entries) text += platform::URL::fileURL(path).absoluteString() + "\n";
    const std::string list = listPath();
    if (auto made = platform::FileManager::createDirectory(std::filesystem::path(list).parent_path().string()); !made)
        return made;
    return platform::AtomicFile::write(list, text);
}
