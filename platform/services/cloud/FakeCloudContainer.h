#pragma once
// A cloud container for tests: a real folder container whose account, container look-up
// and download states the test decides, keeping the download requests it gets.
#include <optional>
#include <set>

#include "platform/services/cloud/FolderCloudContainer.h"

namespace platform::services {

class FakeCloudContainer : public FolderCloudContainer {
public:
    static std::shared_ptr<FakeCloudContainer> make(std::string root = {}) {
        return std::shared_ptr<FakeCloudContainer>(new FakeCloudContainer(std::move(root)));
    }

    // Set: this identity instead of the folder's (nothing: no account).
    std::optional<std::optional<std::string>> identity;
    // False: the container cannot be found (yet).
    bool containerAvailable = true;
    // Files (absolute paths) that are in the container but not downloaded.
    std::set<std::string> notDownloaded;
    std::vector<std::string> downloadRequests;

    std::optional<IdentityToken> ubiquityIdentityToken() override;
    std::optional<std::string> containerURL() override;
    std::optional<bool> isDownloaded(const std::string& path) override;
    FileStatus startDownloading(const std::string& path) override;
    std::vector<CloudItem> search(const std::string& folder) override;

protected:
    explicit FakeCloudContainer(std::string root) : FolderCloudContainer(std::move(root)) {}
};

}  // namespace platform::services
