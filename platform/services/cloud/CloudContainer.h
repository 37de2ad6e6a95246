#pragma once
// The cloud documents service: a container folder that several devices (through a sync
// tool) and several processes share. It offers the container's location and the identity
// of the account behind it, coordinated reads and writes (so that no two writers
// interleave), file presenters told of changes made by anybody else, a search over the
// container's files with their download states, and a store of other versions of a file
// (conflicts). Methods may be called from any thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/files/FileStatus.h"
#include "platform/services/cloud/FilePresenter.h"
#include "platform/services/cloud/IdentityToken.h"

namespace platform::services {

// Posted (no sender) when the container's identity changes or vanishes.
inline constexpr const char* kCloudIdentityDidChangeNotification = "CloudIdentityDidChangeNotification";

enum class DownloadStatus { NotDownloaded, Downloaded, Current };

// One file of the container as a search finds it.
struct CloudItem {
    std::string url;                  // absolute path
    std::string name;                 // last path component
    double contentChangeDate = 0;     // seconds since 1970
    DownloadStatus downloadStatus = DownloadStatus::Current;
    // For a conflict copy a sync tool left beside a file: that file (absolute path).
    std::string versionOf;
};

class CloudContainer {
public:
    enum class WriteKind { Replacing, Deleting, Merging };
    // The block gets the path to use; it returns its own outcome.
    using Accessor = std::function<FileStatus(const std::string& path)>;

    virtual ~CloudContainer() = default;

    // The account behind the container; nothing when there is none (no folder to share).
    virtual std::optional<IdentityToken> ubiquityIdentityToken() = 0;
    // The container's root folder, made when missing; nothing when there is no account.
    // Call it off the main thread: on a real service it may take long.
    virtual std::optional<std::string> containerURL() = 0;

    // Runs the block while no other coordinated writer (in any process) works on the item.
    // Presenters other than `exclude` hear of the change afterwards. An error of the
    // coordination itself (the item stayed busy) is returned without running the block.
    virtual FileStatus coordinateWrite(const std::string& path, WriteKind kind, const FilePresenter* exclude,
                                       const Accessor& accessor) = 0;
    virtual FileStatus coordinateRead(const std::string& path, const Accessor& accessor) = 0;

    virtual void addFilePresenter(const std::shared_ptr<FilePresenter>& presenter) = 0;
    virtual void removeFilePresenter(const FilePresenter* presenter) = 0;

    // Every file of the container below `folder` (relative to the root, empty = all),
    // oldest content change first; hidden files and the version store are left out.
    virtual std::vector<CloudItem> search(const std::string& folder) = 0;

    // Resource values of an item; nothing when they cannot be read.
    virtual std::optional<bool> isUbiquitousItem(const std::string& path) = 0;
    virtual std::optional<bool> isDownloaded(const std::string& path) = 0;
    virtual FileStatus startDownloading(const std::string& path) = 0;

    // Other versions of a file: conflict copies a sync tool left beside it and versions
    // kept in the version store, oldest first.
    virtual std::vector<FileVersion> otherVersions(const std::string& path) = 0;
    // Keeps the file's present content as a version.
    virtual FileResult<FileVersion> addVersion(const std::string& path) = 0;
    virtual FileStatus removeVersion(const FileVersion& version) = 0;

    // The process's container: the folder of the settings unless a test set another.
    // resetProcessState() forgets it.
    static std::shared_ptr<CloudContainer> shared();
    static void setShared(std::shared_ptr<CloudContainer> container);
};

}  // namespace platform::services
