/*
 * Puts the test's settings in front of the real folder container and falls back to it where none
 * applies.
 */
#include "platform/services/cloud/FakeCloudContainer.h"

namespace platform::services {

std::optional<IdentityToken> FakeCloudContainer::ubiquityIdentityToken() {
    // An unset outer optional asks the folder, a set but empty one means no account, and a string
    // inside becomes the token.
    if (!identity) return FolderCloudContainer::ubiquityIdentityToken();
    if (!*identity) return std::nullopt;
    return IdentityToken(**identity);
}

std::optional<std::string> FakeCloudContainer::containerURL() {
    if (!containerAvailable) return std::nullopt;
    return FolderCloudContainer::containerURL();
}

std::optional<bool> FakeCloudContainer::isDownloaded(const std::string& path) {
    if (notDownloaded.count(path)) return false;
    return FolderCloudContainer::isDownloaded(path);
}

FileStatus FakeCloudContainer::startDownloading(const std::string& path) {
    // Only recorded: the path stays in notDownloaded until the test takes it out.
    downloadRequests.push_back(path);
    return FileStatus::success();
}

std::vector<CloudItem> FakeCloudContainer::search(const std::string& folder) {
    auto items = FolderCloudContainer::search(folder);
    // Paths are matched as exact text.
    for (auto& item : items)
        if (notDownloaded.count(item.url)) item.downloadStatus = DownloadStatus::NotDownloaded;
    return items;
}

}  // namespace platform::services
