/*
 * Serves a plain directory as a cloud container, for several processes at once. Reads and writes
 * go through coordinate(), which holds an flock() on a separate lock file while the caller's block
 * runs. A folder watcher feeds changed(), which tells the presenters concerned and uses the
 * versions recorded by coordinate() to keep a writer from hearing of its own write. Conflict
 * copies are recognised by their names, while kept versions live in a hidden folder below the
 * root. mutex_ guards the presenters, the watcher and the excluded writes, and is not held while a
 * caller's block or a presenter's change callback runs.
 */
#include "platform/services/cloud/FolderCloudContainer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/FolderWatcher.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/files/SharedFile.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/text/UUID.h"
#include "platform/foundation/time/Clock.h"

namespace fs = std::filesystem;

namespace platform::services {
namespace {

// Both names begin with a dot, which is what keeps them out of search() and changed().
constexpr const char* kIdentityFile = ".plenvio-container-id";
constexpr const char* kVersionsFolder = ".versions";
// The stamp of an item while an excluding write works on it.
constexpr const char* kWriting = "writing";

// One version of an item on disk; "" when it is gone.
std::string stampOf(const std::string& path) {
    struct stat st {};
    // lstat() describes a link itself, not the file it points to.
    if (::lstat(path.c_str(), &st) != 0) return {};
    // Inode, size and modification time together: replacing a file by renaming another over it
    // shows in the inode even when size and time agree.
    return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) +
           "." + std::to_string(st.st_mtim.tv_nsec);
}

// An item as a write left it: its stamp and, for an item there, a hash of its bytes (a coarse
// clock gives two writes of one size, in place, the same stamp).
std::string versionOf(const std::string& path) {
    std::string stamp = stampOf(path);
    if (stamp.empty()) return stamp;
    auto bytes = FileManager::contents(path);
    // An item whose bytes cannot be read is known by its stamp alone.
    if (!bytes) return stamp;
    const std::string_view text(reinterpret_cast<const char*>(bytes.value->data()), bytes.value->size());
    return stamp + "#" + std::to_string(SharedFile::hashOf(text));
}

// One dotted component is enough: "a/.b/c" is hidden. The path has to be relative to the folder
// searched, or a dotted folder above the root would hide everything.
bool isHidden(const fs::path& relative) {
    for (const auto& part : relative)
        if (!part.empty() && part.string()[0] == '.') return true;
    return false;
}

bool isWithin(const std::string& path, const std::string& folder) {
    // An empty folder is what root() gives when there is no container, and nothing lies within
    // that.
    if (folder.empty()) return false;
    // The character after the prefix must be a separator, so "/c/ab" is not within "/c/a" although
    // the text begins with it. Only text is compared: both paths have to be spelled the same way.
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              (folder.back() == '/' || path[folder.size()] == '/'));
}

std::string errnoText(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// A path as one file name: its separators become "%2F" (and "%" itself "%25").
std::string flattened(const std::string& path) {
    // Escaping "%" as well keeps different paths apart: "a/b" becomes "a%2Fb", while a file really
    // named "a%2Fb" becomes "a%252Fb".
    std::string out;
    for (char c : path) {
        if (c == '%') out += "%25";
        else if (c == '/') out += "%2F";
        else out += c;
    }
    return out;
}

// An flock() on the item's lock file, released when it goes out of scope.
class ItemLock {
public:
    ~ItemLock() {
        if (fd_ < 0) return;
        // Unlinked while the lock is still held. A waiter that has the old file open then gets its
        // lock, sees in acquire() that the path no longer leads to that file, and starts again.
        if (removeFile_) ::unlink(path_.c_str());
        ::close(fd_);  // drops the lock
    }

    // Polls with a non-blocking flock() so that the timeout can be kept; a blocking call could
    // wait for ever. Each call opens the file anew, and flock() belongs to the open file, so two
    // threads of one process exclude each other as two processes do. For the same reason a block
    // that coordinates a write on its own item again waits for itself until the timeout.
    FileStatus acquire(const std::string& lockFile, const std::string& item, bool exclusive, double timeout) {
        path_ = lockFile;
        // Set once, outside the loop, so starting again on a new lock file does not extend the
        // wait.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
        for (;;) {
            int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0) return FileStatus::failure(errnoText("Cannot lock " + item, errno));
            bool locked = false;
            while (!locked) {
                if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
                    locked = true;
                } else if (errno != EWOULDBLOCK && errno != EINTR) {
                    // Kept before close(), which may change errno.
                    int err = errno;
                    ::close(fd);
                    return FileStatus::failure(errnoText("Cannot lock " + item, err));
                } else if (std::chrono::steady_clock::now() > deadline) {
                    ::close(fd);
                    return FileStatus::failure("The item " + item + " stayed busy; try again later.");
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
            // A holder that deleted the item removed the lock file too: lock the new one.
            struct stat held {}, now {};
            // Device and inode of the open file are compared with what the path leads to now. If
            // the file was removed or replaced meanwhile, the lock just won excludes nobody who
            // opens the path later.
            if (::fstat(fd, &held) == 0 && ::stat(path_.c_str(), &now) == 0 && held.st_ino == now.st_ino &&
                held.st_dev == now.st_dev) {
                fd_ = fd;
                return FileStatus::success();
            }
            ::close(fd);
        }
    }
    // The lock file goes with the item (only under an exclusive lock).
    void removeFileOnRelease() { removeFile_ = true; }

private:
    // Stays -1 until acquire() succeeds, so after a failure the destructor neither unlinks nor
    // closes.
    int fd_ = -1;
    std::string path_;
    bool removeFile_ = false;
};

}  // namespace

std::shared_ptr<FolderCloudContainer> FolderCloudContainer::make(std::string root) {
    return std::shared_ptr<FolderCloudContainer>(new FolderCloudContainer(std::move(root)));
}

FolderCloudContainer::FolderCloudContainer(std::string root) : fixedRoot_(std::move(root)) {}

// The watcher's callback holds a plain `this`, so the watcher is let go while the members that
// changed() uses still exist.
FolderCloudContainer::~FolderCloudContainer() { watcher_.reset(); }

std::string FolderCloudContainer::configuredRoot() {
    auto chosen = UserDefaults::standard().stringForKey(kCloudFolderKey);
    // A chosen folder that is missing gives an empty root, which means no account; it does not
    // fall back to the default. Only an unset or empty choice leads to the "Cloud" folder, which
    // is made when needed.
    if (chosen && !chosen->empty()) return FileManager::isDirectory(*chosen) ? *chosen : std::string();
    std::string folder = (fs::path(Paths::dataFolder()) / "Cloud").string();
    FileManager::createDirectory(folder);
    return folder;
}

void FolderCloudContainer::setUserFolder(const std::string& folder) {
    if (folder.empty()) UserDefaults::standard().removeObjectForKey(kCloudFolderKey);
    else UserDefaults::standard().setObject(folder, kCloudFolderKey);
    // Posted after the setting is stored, so an observer that asks for the identity gets the new
    // folder's.
    NotificationCenter::defaultCenter().post(kCloudIdentityDidChangeNotification);
}

// Worked out on each call, not remembered, so a folder that vanishes or comes back shows at the
// next call. Empty means no container, and callers have to test for it.
std::string FolderCloudContainer::root() const {
    if (fixedRoot_.empty()) return configuredRoot();
    return FileManager::isDirectory(fixedRoot_) ? fixedRoot_ : std::string();
}

std::optional<std::string> FolderCloudContainer::containerURL() {
    std::string r = root();
    if (r.empty()) return std::nullopt;
    return r;
}

std::optional<IdentityToken> FolderCloudContainer::ubiquityIdentityToken() {
    std::string r = root();
    if (r.empty()) return std::nullopt;
    std::string file = (fs::path(r) / kIdentityFile).string();
    // The second round is for losing a race: if another process links its file first, link() fails
    // here and the next read finds that identity. If neither round yields one, there is no token.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (auto bytes = FileManager::contents(file); bytes && !bytes.value->empty())
            return IdentityToken(std::string(bytes.value->begin(), bytes.value->end()));
        // Made once: written aside and linked into place, so two processes agree on one.
        std::string temp = file + "." + newUUIDString();
        std::string id = newUUIDString();
        if (!FileManager::createFile(temp, std::vector<std::uint8_t>(id.begin(), id.end()))) break;
        // link() fails when the name exists, where rename() would replace the other process's
        // identity. The file also appears with its content complete, so a reader does not meet
        // half an identifier.
        int linked = ::link(temp.c_str(), file.c_str());
        ::unlink(temp.c_str());
        if (linked == 0) return IdentityToken(id);
    }
    log::error("Cannot make the identity of the cloud folder " + r);
    return std::nullopt;
}

// Every process has to arrive at the same lock file for an item, or they do not exclude each
// other. With the root "/home/u/Cloud", the item "/home/u/Cloud/a/b.txt" gets
// "/home/u/.Cloud.locks/a/b.txt.lock".
std::string FolderCloudContainer::lockPathFor(const std::string& item) const {
    fs::path r = fs::path(root()).lexically_normal();
    // A trailing slash leaves an empty last component: "/x/Cloud/" is cut to "/x/Cloud", so that
    // filename() below is "Cloud". The file system's root has no relative part and stays as it is.
    if (r.has_relative_path() && r.filename().empty()) r = r.parent_path();
    if (!r.empty() && isWithin(item, r.string())) {
        // Beside the shared folder, mirroring its layout.
        fs::path lock = r.parent_path() / ("." + r.filename().string() + ".locks") /
                        (fs::relative(item, r).string() + ".lock");
        if (FileManager::createDirectory(lock.parent_path().string())) return lock.string();
    }
    // No room beside it (or an item elsewhere): the application's own folder.
    fs::path own = fs::path(Paths::dataFolder()) / "CloudLocks";
    FileManager::createDirectory(own.string());
    return (own / (flattened(fs::path(item).lexically_normal().string()) + ".lock")).string();
}

// The steps depend on their order: take the item's lock, mark the write as under way, run the
// block, record what it left, and release the lock on return. A failure before the block is
// returned without running it.
FileStatus FolderCloudContainer::coordinate(const std::string& path, bool exclusive, WriteKind kind,
                                            const FilePresenter* exclude, const Accessor& accessor) {
    // The item may be new, so its folder is made first; this happens for reads too.
    if (auto made = FileManager::createDirectory(fs::path(path).parent_path().string()); !made) return made;
    ItemLock lock;
    if (auto locked = lock.acquire(lockPathFor(path), path, exclusive, lockTimeout_); !locked) return locked;
    // The excluded presenter must not hear of this write, whose events may arrive while the
    // block still runs: until it returns, every event of the item is taken for its own.
    if (exclusive && exclude) {
        std::lock_guard<std::mutex> guard(mutex_);
        excluded_[path] = {exclude, kWriting};
    }
    // Runs without mutex_, so the block may call other methods of the container.
    FileStatus result = accessor(path);
    // Only when the item is really gone: a block that failed or chose to keep the item leaves the
    // lock file in place.
    if (exclusive && kind == WriteKind::Deleting && !FileManager::fileExists(path)) lock.removeFileOnRelease();
    if (exclusive && exclude) {
        // Taken while the item's lock is still held, so no other coordinated writer can have
        // changed the item since the block. It is done before mutex_ is taken because it reads the
        // whole file.
        std::string left = versionOf(path);
        std::lock_guard<std::mutex> guard(mutex_);
        excluded_[path] = {exclude, std::move(left)};
    }
    return result;
}

FileStatus FolderCloudContainer::coordinateWrite(const std::string& path, WriteKind kind, const FilePresenter* exclude,
                                                 const Accessor& accessor) {
    return coordinate(path, true, kind, exclude, accessor);
}

FileStatus FolderCloudContainer::coordinateRead(const std::string& path, const Accessor& accessor) {
    // A shared lock: readers run side by side and wait only for a writer. The kind matters for
    // exclusive access alone, so its value here has no effect.
    return coordinate(path, false, WriteKind::Replacing, nullptr, accessor);
}

void FolderCloudContainer::watchTree(const std::string& folder) {
    // The caller holds mutex_, which guards watcher_. The folder is watched before it is listed,
    // so that a subfolder made in between can still be reported to changed(), which then watches
    // it.
    if (!watcher_ || !watcher_->watch(folder)) return;
    auto entries = FileManager::contentsOfDirectory(folder, true);
    if (!entries) return;
    for (const auto& e : *entries.value)
        if (e.isDirectory && !isHidden(e.name)) watcher_->watch((fs::path(folder) / e.name).string());
}

void FolderCloudContainer::addFilePresenter(const std::shared_ptr<FilePresenter>& presenter) {
    std::string r = root();
    std::lock_guard<std::mutex> guard(mutex_);
    presenters_.push_back(presenter);
    // One watcher serves all presenters, so a further presenter for the same root only joins the
    // list. Without a root the presenter is kept and nothing is watched yet.
    if (r.empty() || (watcher_ && watchedRoot_ == r)) return;
    watcher_ = std::make_shared<FolderWatcher>([this](const std::string& folder, const std::string& name,
                                                      FolderWatcher::Change change) {
        changed(folder, name, static_cast<int>(change));
    });
    watchedRoot_ = r;
    watchTree(r);
}

void FolderCloudContainer::flushChanges() {
    std::shared_ptr<FolderWatcher> watcher;
    {
        // The copied pointer keeps the watcher alive during the flush even if the last presenter
        // is removed meanwhile.
        std::lock_guard<std::mutex> guard(mutex_);
        watcher = watcher_;
    }
    // Outside the lock: the deliveries it waits for take it.
    if (watcher) watcher->flush();
}

void FolderCloudContainer::removeFilePresenter(const FilePresenter* presenter) {
    std::shared_ptr<FolderWatcher> stopped;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // A delivery that has already copied the list may still call this presenter once after its
        // removal; the copy keeps the object alive for that.
        std::erase_if(presenters_, [&](const auto& p) { return p.get() == presenter; });
        // Moving leaves watcher_ null, so the next addFilePresenter() starts a new watcher even
        // though watchedRoot_ still names the same root.
        if (presenters_.empty()) stopped = std::move(watcher_);
    }
    // Stopped outside the lock: a delivery under way may need it.
    stopped.reset();
}

void FolderCloudContainer::changed(const std::string& folder, const std::string& name, int changeCode) {
    if (name.empty() || name[0] == '.') return;  // lock files, half-written files, the version store
    auto change = static_cast<FolderWatcher::Change>(changeCode);
    std::string path = (fs::path(folder) / name).string();
    // Collected under the lock and called after it is released, so a presenter may add or remove
    // presenters from its callback. presentedItemURL() is the exception: it is called with mutex_
    // held and must not call back into methods that take it.
    std::vector<std::shared_ptr<FilePresenter>> presenters;
    const FilePresenter* skip = nullptr;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (const auto& p : presenters_)
            if (isWithin(path, p->presentedItemURL())) presenters.push_back(p);
        auto own = excluded_.find(path);
        if (own != excluded_.end()) {
            // The event is the writer's own while its block runs, or while the item is still as
            // the block left it; a deleted item matches too, being empty on both sides. Once the
            // version differs, somebody else has changed the item: the entry goes and the once
            // excluded presenter is told as well.
            if (own->second.second == kWriting || own->second.second == versionOf(path)) skip = own->second.first;
            else excluded_.erase(own);
        }
    }
    if (change == FolderWatcher::Change::Appeared && FileManager::isDirectory(path)) {
        // Taken again because watchTree() uses watcher_, which another thread may be replacing or
        // dropping.
        std::lock_guard<std::mutex> guard(mutex_);
        watchTree(path);
    }
    auto original = conflictOriginal(name);
    for (const auto& p : presenters) {
        if (p.get() == skip) continue;
        if (original && change == FolderWatcher::Change::Appeared) {
            // Created, not yet whole: it is reported once closed after writing.
            continue;
        }
        if (original && change == FolderWatcher::Change::Modified) {
            std::string of = (fs::path(folder) / *original).string();
            // The present time stands in when the file's attributes cannot be read, for instance
            // because the copy is already gone again.
            FileVersion version{path, of, Clock::now(), true};
            if (auto attributes = FileManager::attributesOfItem(path)) version.modificationDate = attributes.value->modificationDate;
            p->presentedSubitemDidGainVersion(of, version);
        } else if (change == FolderWatcher::Change::Removed) {
            // The path is captured by value, as the presenter may call the completion after this
            // method has returned.
            p->accommodatePresentedSubitemDeletion(path, [path](const std::string& error) {
                if (!error.empty()) log::warning("Deletion of " + log::quoted(path) + ": " + error);
            });
        } else if (change == FolderWatcher::Change::Appeared) {
            p->presentedSubitemDidAppear(path);
        } else {
            p->presentedSubitemDidChange(path);
        }
    }
}

std::vector<CloudItem> FolderCloudContainer::search(const std::string& folder) {
    std::vector<CloudItem> items;
    std::string r = root();
    if (r.empty()) return items;
    fs::path base = folder.empty() ? fs::path(r) : fs::path(r) / folder;
    auto entries = FileManager::contentsOfDirectory(base.string(), true);
    if (!entries) return items;
    for (const auto& e : *entries.value) {
        // Only regular files are documents: a FIFO, a device (a synced link to /dev/zero), a
        // link loop or a socket in the folder is never handed out to be read.
        if (!e.isRegularFile || isHidden(e.name)) continue;
        fs::path p = base / e.name;
        CloudItem item{p.string(), p.filename().string(), e.modificationDate, DownloadStatus::Current, {}};
        // A conflict copy is listed as an item of its own that points to its original: "plan
        // (conflicted copy).txt" gets the path of "plan.txt" in the same folder, whether or not
        // that file exists.
        if (auto original = conflictOriginal(item.name)) item.versionOf = (p.parent_path() / *original).string();
        items.push_back(std::move(item));
    }
    // A stable sort keeps files with equal dates in the order of the listing.
    std::stable_sort(items.begin(), items.end(),
                     [](const CloudItem& a, const CloudItem& b) { return a.contentChangeDate < b.contentChangeDate; });
    return items;
}

std::optional<bool> FolderCloudContainer::isUbiquitousItem(const std::string& path) {
    if (!FileManager::fileExists(path)) return std::nullopt;
    // Nothing means the item does not exist; false means it exists outside the container or there
    // is no container.
    return isWithin(path, root());
}

std::optional<bool> FolderCloudContainer::isDownloaded(const std::string& path) {
    // A folder holds every file it lists.
    if (!FileManager::fileExists(path)) return std::nullopt;
    return true;
}

FileStatus FolderCloudContainer::startDownloading(const std::string& path) {
    // There is nothing to fetch from a plain folder, so the only possible failure is a missing
    // item.
    if (!FileManager::fileExists(path)) return FileStatus::failure("No such item: " + path);
    return FileStatus::success();
}

// Gives the name of the file that a conflict copy belongs to, or nothing for an ordinary name.
// Only the name is examined, not whether the original exists.
std::optional<std::string> FolderCloudContainer::conflictOriginal(const std::string& name) {
    static constexpr std::string_view syncthing = ".sync-conflict-";
    // The marker must not come first, as no name would be left before it. What follows up to the
    // next dot is dropped: "a.sync-conflict-X-Y.txt" leaves "X-Y.txt" after the marker, keeps
    // ".txt" of it and gives "a.txt".
    if (auto at = name.find(syncthing); at != std::string::npos && at > 0) {
        std::string rest = name.substr(at + syncthing.size());
        auto dot = rest.find('.');
        return name.substr(0, at) + (dot == std::string::npos ? "" : rest.substr(dot));
    }
    auto open = name.find(" (");
    if (open != std::string::npos && open > 0 && name.find("conflicted copy", open) != std::string::npos) {
        auto close = name.find(')', open);
        // Cuts from the space before the bracket through the closing one: "plan (conflicted copy
        // 2).txt" becomes "plan" and ".txt".
        if (close != std::string::npos) return name.substr(0, open) + name.substr(close + 1);
    }
    return std::nullopt;
}

std::vector<FileVersion> FolderCloudContainer::otherVersions(const std::string& path) {
    std::vector<FileVersion> versions;
    fs::path p(path);
    // A source that cannot be listed is passed over, so a file without kept versions still gets
    // its conflict copies. An ordinary name yields an empty optional, which equals no file name.
    if (auto beside = FileManager::contentsOfDirectory(p.parent_path().string())) {
        for (const auto& e : *beside.value)
            if (!e.isDirectory && conflictOriginal(e.name) == p.filename().string())
                versions.push_back({(p.parent_path() / e.name).string(), path, e.modificationDate, true});
    }
    std::string r = root();
    if (!r.empty() && isWithin(path, r)) {
        // The version store mirrors the tree, with a folder named after each file: versions of
        // "a/b.txt" lie in ".versions/a/b.txt/" below the root. addVersion() builds the same path,
        // and the two have to stay alike.
        fs::path kept = fs::path(r) / kVersionsFolder / fs::relative(p, r);
        if (auto stored = FileManager::contentsOfDirectory(kept.string())) {
            for (const auto& e : *stored.value)
                if (!e.isDirectory) versions.push_back({(kept / e.name).string(), path, e.modificationDate, false});
        }
    }
    std::stable_sort(versions.begin(), versions.end(),
                     [](const FileVersion& a, const FileVersion& b) { return a.modificationDate < b.modificationDate; });
    return versions;
}

FileResult<FileVersion> FolderCloudContainer::addVersion(const std::string& path) {
    std::string r = root();
    if (r.empty() || !isWithin(path, r)) return FileResult<FileVersion>::failure("Not in the cloud folder: " + path);
    fs::path p(path);
    fs::path kept = fs::path(r) / kVersionsFolder / fs::relative(p, r);
    if (auto made = FileManager::createDirectory(kept.string()); !made) return FileResult<FileVersion>::failure(made.error);
    double now = Clock::now();
    // The time in milliseconds, then a UUID, which keeps two versions of the same millisecond
    // apart: at 12.5 seconds the name of a text file starts with "12500-" and ends in ".txt".
    fs::path target = kept / (std::to_string(static_cast<long long>(now * 1000)) + "-" + newUUIDString() + p.extension().string());
    if (auto copied = FileManager::copyItem(path, target.string()); !copied)
        return FileResult<FileVersion>::failure(copied.error);
    return FileResult<FileVersion>::success({target.string(), path, now, false});
}

FileStatus FolderCloudContainer::removeVersion(const FileVersion& version) {
    // Only a version: a conflict copy of the file, or a copy in the version store.
    fs::path url(version.url), original(version.originalPath);
    std::string r = root();
    // The copy has to lie in the original's folder and its name has to lead back to the
    // original's. The file itself does not pass this test, since an ordinary name has no original.
    bool conflict = url.parent_path() == original.parent_path() &&
                    conflictOriginal(url.filename().string()) == original.filename().string();
    bool kept = !r.empty() && isWithin(version.url, (fs::path(r) / kVersionsFolder).string());
    if (!conflict && !kept) return FileStatus::failure("Not a version of " + version.originalPath + ": " + version.url);
    return FileManager::removeItem(version.url);
}

}  // namespace platform::services
