#pragma once
// The cloud container as a plain folder that any sync tool can share.
// - Root: the folder named in the user defaults (kCloudFolderKey), else "Cloud" in the data
//   folder (made on demand). A named folder that does not exist means "no account".
// - Identity: a random identifier kept in a hidden file of the root, made once; another
//   folder has another identity.
// - Coordination: each item has a lock file held with flock(), so writers in any process
//   take turns; the kernel drops the lock of a process that dies, so a stale lock never
//   blocks anyone, and a lock file left behind is simply reused. Lock files live outside the
//   shared folder, in ".NAME.locks" beside it (or, where that cannot be made, in the data
//   folder): a sync tool must neither copy them nor swap them by rename under a held lock.
// - Presenters hear of changes through inotify; the presenter a write excludes does not
//   hear of that write. A file is reported once it is whole (closed after writing, or renamed
//   into place), not when it is created.
// - Versions: conflict copies a sync tool leaves beside a file ("x.sync-conflict-…",
//   "x (… conflicted copy …)") and copies kept in ".versions" of the root.
#include <map>
#include <mutex>

#include "platform/services/cloud/CloudContainer.h"

namespace platform {
class FolderWatcher;
}

namespace platform::services {

// User-defaults key of the folder the user chose; absent or empty = the default folder.
inline constexpr const char* kCloudFolderKey = "zendrak.Plenvio:cloud_folder";

class FolderCloudContainer : public CloudContainer, public std::enable_shared_from_this<FolderCloudContainer> {
public:
    // The container at `root`; empty: the folder of the settings, read at each call.
    static std::shared_ptr<FolderCloudContainer> make(std::string root = {});
    ~FolderCloudContainer() override;

    // Seconds a coordinated access waits for a busy item before it fails.
    void setLockTimeout(double seconds) { lockTimeout_ = seconds; }

    // Moves the container to another folder (empty: the default one), stored in the user
    // defaults, and posts the identity notification.
    static void setUserFolder(const std::string& folder);
    // Where a container made without a root lives now; empty when there is no account.
    static std::string configuredRoot();

    std::optional<IdentityToken> ubiquityIdentityToken() override;
    std::optional<std::string> containerURL() override;
    FileStatus coordinateWrite(const std::string& path, WriteKind kind, const FilePresenter* exclude,
                               const Accessor& accessor) override;
    FileStatus coordinateRead(const std::string& path, const Accessor& accessor) override;
    void addFilePresenter(const std::shared_ptr<FilePresenter>& presenter) override;
    void removeFilePresenter(const FilePresenter* presenter) override;
    std::vector<CloudItem> search(const std::string& folder) override;
    std::optional<bool> isUbiquitousItem(const std::string& path) override;
    std::optional<bool> isDownloaded(const std::string& path) override;
    FileStatus startDownloading(const std::string& path) override;
    std::vector<FileVersion> otherVersions(const std::string& path) override;
    FileResult<FileVersion> addVersion(const std::string& path) override;
    FileStatus removeVersion(const FileVersion& version) override;

    // The file a conflict copy name stands for ("a.fpvn" for "a.sync-conflict-1-2-X.fpvn");
    // nothing for an ordinary name.
    static std::optional<std::string> conflictOriginal(const std::string& name);
    // The lock file of an item.
    std::string lockPathFor(const std::string& item) const;

    // For tests: returns once every change made before the call has reached the presenters.
    void flushChanges();

protected:
    explicit FolderCloudContainer(std::string root);
    std::string root() const;

private:
    FileStatus coordinate(const std::string& path, bool exclusive, WriteKind kind, const FilePresenter* exclude,
                          const Accessor& accessor);
    void changed(const std::string& folder, const std::string& name, int change);
    void watchTree(const std::string& folder);

    std::string fixedRoot_;
    double lockTimeout_ = 10;
    std::mutex mutex_;
    std::vector<std::shared_ptr<FilePresenter>> presenters_;
    // Writes whose change one presenter must not hear of, by path: that presenter and the
    // item as the write left it (stamp and bytes: another writer's may share the stamp).
    std::map<std::string, std::pair<const FilePresenter*, std::string>> excluded_;
    std::shared_ptr<FolderWatcher> watcher_;
    std::string watchedRoot_;
};

}  // namespace platform::services
