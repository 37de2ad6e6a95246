#include "platform/foundation/files/AtomicFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>

#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Reset.h"

namespace platform {
namespace {

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}

std::function<bool(AtomicFile::Stage)>& hook() {
    static std::function<bool(AtomicFile::Stage)> h;
    return h;
}

bool injectedFault(AtomicFile::Stage stage) {
    std::function<bool(AtomicFile::Stage)> h;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        h = hook();
    }
    return h && h(stage);
}

std::string errnoText(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

// A failure with the system's error number (read before anything else can change errno).
FileStatus systemFailure(const std::string& what, const std::string& path, int err) {
    return FileStatus::failure(errnoText(what, path, err), err);
}

int& injectedFaultError() {
    static int error = 0;
    return error;
}

FileStatus injectedFailure(const std::string& target) {
    int error = 0;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        error = injectedFaultError();
    }
    if (error != 0) return systemFailure("Cannot write", target, error);
    return FileStatus::failure("Cannot write " + target + ": injected fault");
}

// The temporary name of a write of NAME: "." NAME "." and kRandomLetters of kLetters (the form
// mkstemp gives, so that files left by earlier builds are known too).
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 6;
// Names tried before a folder full of them counts as a failure (as mkstemp does).
constexpr int kNameAttempts = 100;

std::string randomLetters() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string out(kRandomLetters, ' ');
    for (char& c : out) c = kLetters[pick(random)];
    return out;
}

bool isTemporaryName(const std::string& name) {
    // "." NAME "." LETTERS, with a NAME of at least one character.
    if (name.size() < kRandomLetters + 3 || name.front() != '.') return false;
    const std::size_t dot = name.size() - kRandomLetters - 1;
    if (name[dot] != '.') return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dot) + 1, name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

// The temporary file: made at a name no file had, beside the target, and locked (flock) from
// then on until it is renamed or removed, so that removeLeftovers() passes it over. Removed
// unless it was renamed.
struct TempFile {
    int fd = -1;
    int lockFd = -1;  // a second descriptor holding the lock once `fd` is closed
    std::string path;
    bool renamed = false;
    ~TempFile() {
        if (!path.empty() && !renamed) ::unlink(path.c_str());
        if (fd >= 0) ::close(fd);
        if (lockFd >= 0) ::close(lockFd);
    }
};

// Whether `path` still names the file open at `fd`.
bool stillNamed(int fd, const std::string& path) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// Creates the temporary file of `name` in `folder` with `mode`, which the kernel reduces by the
// umask (and a default ACL of the folder) as for any new file: no call reads or changes the
// process's umask. A sweep (of this process or another) may take the file between its creation
// and the lock: it holds the lock then, or has removed the file by the time the lock is taken;
// either way that name is left and another one taken.
bool createTemporary(TempFile& tmp, const std::filesystem::path& folder, const std::string& name, mode_t mode) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string path = (folder / ("." + name + "." + randomLetters())).string();
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        // A file system without locks (some network or user-space ones) still takes the write.
        if ((::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) || !stillNamed(fd, path)) {
            ::close(fd);
            continue;
        }
        tmp.fd = fd;
        tmp.path = std::move(path);
        return true;
    }
    errno = EEXIST;
    return false;
}

FileStatus changedMeanwhile(AtomicFile::Guard& guard, const std::string& target) {
    guard.changed = true;
    return FileStatus::failure("Cannot replace " + target + ": it was changed meanwhile");
}

// Puts the temporary file in place of the target only while the target is still what the
// guard expects. The two are exchanged atomically, so the replaced file then lies at the
// temporary name, the same inode another program may still have open: a write it began there
// before the exchange shows, and the exchange is undone (that program's write stays the
// file). Without a target the new file goes in only while there still is none.
FileStatus swapIn(TempFile& tmp, const std::string& target, AtomicFile::Guard& guard) {
    if (!guard.stillCurrent(target)) return changedMeanwhile(guard, target);
    if (::renameat2(AT_FDCWD, tmp.path.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        if (!guard.stillCurrent(tmp.path)) {
            if (::renameat2(AT_FDCWD, tmp.path.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
                tmp.renamed = true;  // could not undo: keep both rather than lose either
            return changedMeanwhile(guard, target);
        }
        ::unlink(tmp.path.c_str());  // the replaced file
        tmp.renamed = true;
        return FileStatus::success();
    }
    if (errno == ENOENT) {
        if (::renameat2(AT_FDCWD, tmp.path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) return changedMeanwhile(guard, target);
            return systemFailure("Cannot replace", target, errno);
        }
        tmp.renamed = true;
        return FileStatus::success();
    }
    // A file system without the exchange: a plain rename after the check.
    if (errno != EINVAL && errno != ENOSYS) return systemFailure("Cannot replace", target, errno);
    if (::rename(tmp.path.c_str(), target.c_str()) != 0) return systemFailure("Cannot replace", target, errno);
    tmp.renamed = true;
    return FileStatus::success();
}

// Makes a rename in `folder` durable.
void syncFolder(const std::filesystem::path& folder) {
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// `modeOf`: the path whose regular file gives the new file its mode (by default the target).
FileStatus writeBytes(const std::string& target, const std::uint8_t* data, std::size_t size,
                      AtomicFile::Guard* guard = nullptr, const std::string* modeOf = nullptr) {
    std::filesystem::path p(target);
    if (p.filename().empty()) return FileStatus::failure("Cannot write " + target + ": not a file name");
    std::filesystem::path folder = p.parent_path();
    if (folder.empty()) folder = ".";

    // The new file has the mode of the regular file it replaces (made private first, then given
    // that mode), or the usual one, which the kernel gives a new file. A link is not followed:
    // the file takes the link's place, and what the link named (a device open to everyone) has
    // no say in who may write it.
    struct stat old {};
    const bool replacesFile = ::lstat((modeOf ? *modeOf : target).c_str(), &old) == 0 && S_ISREG(old.st_mode);
    TempFile tmp;
    if (!createTemporary(tmp, folder, p.filename().string(), replacesFile ? 0600 : 0666))
        return systemFailure("Cannot create a temporary file for", target, errno);
    if (replacesFile && ::fchmod(tmp.fd, old.st_mode & 07777) != 0)
        return systemFailure("Cannot give the mode of", target, errno);
    if (injectedFault(AtomicFile::Stage::Created)) return injectedFailure(target);

    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(tmp.fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return systemFailure("Cannot write", target, errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (injectedFault(AtomicFile::Stage::Written)) return injectedFailure(target);

    if (::fsync(tmp.fd) != 0) return systemFailure("Cannot flush", target, errno);
    if (injectedFault(AtomicFile::Stage::Synced)) return injectedFailure(target);
    // The rename keeps inode, size and modification time: this is the target's status after it.
    if (guard && ::fstat(tmp.fd, &guard->written) != 0) return systemFailure("Cannot read the status of", target, errno);
    // The lock stays with the second descriptor through the rename.
    tmp.lockFd = ::fcntl(tmp.fd, F_DUPFD_CLOEXEC, 0);
    int closeResult = ::close(tmp.fd);
    tmp.fd = -1;
    if (closeResult != 0) return systemFailure("Cannot close", target, errno);

    if (injectedFault(AtomicFile::Stage::BeforeRename)) return injectedFailure(target);
    if (guard && guard->stillCurrent) {
        if (auto status = swapIn(tmp, target, *guard); !status || guard->changed) return status;
    } else {
        if (::rename(tmp.path.c_str(), target.c_str()) != 0) return systemFailure("Cannot replace", target, errno);
        tmp.renamed = true;
    }

    syncFolder(folder);
    return FileStatus::success();
}

// Whether the file `name` of `folder` is a temporary file of a write that ended before its
// rename: its name, a regular file of this user, and no write holds its lock. Removed then.
bool removeLeftover(const std::filesystem::path& folder, const std::string& name) {
    if (!isTemporaryName(name)) return false;
    const std::string path = (folder / name).string();
    struct stat seen {};
    if (::lstat(path.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid()) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool removed = false;
    struct stat held {}, now {};
    if (::fstat(fd, &held) == 0 && held.st_dev == seen.st_dev && held.st_ino == seen.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev &&
        now.st_ino == held.st_ino)
        removed = ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

}  // namespace

std::size_t AtomicFile::removeLeftovers(const std::string& folder, bool nested) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::size_t removed = 0;
    std::vector<fs::path> folders{fs::path(folder)};
    while (!folders.empty()) {
        const fs::path at = folders.back();
        folders.pop_back();
        for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (nested && it->is_directory(ec) && !it->is_symlink(ec)) folders.push_back(it->path());
            else if (removeLeftover(at, name)) ++removed;
        }
        ec.clear();
    }
    if (removed > 0)
        log::info("Removed " + std::to_string(removed) + " temporary files of writes cut short in " + folder);
    return removed;
}

FileStatus AtomicFile::putInPlace(const std::string& written, const std::string& target) {
    if (::rename(written.c_str(), target.c_str()) != 0) return systemFailure("Cannot replace", target, errno);
    std::filesystem::path folder = std::filesystem::path(target).parent_path();
    syncFolder(folder.empty() ? std::filesystem::path(".") : folder);
    return FileStatus::success();
}

FileStatus AtomicFile::write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return writeBytes(path, bytes.data(), bytes.size());
}

FileStatus AtomicFile::write(const std::string& path, std::string_view text) {
    return writeBytes(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

FileStatus AtomicFile::writeToPutInPlace(const std::string& path, const std::string& target,
                                         const std::vector<std::uint8_t>& bytes) {
    return writeBytes(path, bytes.data(), bytes.size(), nullptr, &target);
}

FileStatus AtomicFile::write(const std::string& path, std::string_view text, Guard& guard) {
    guard.changed = false;
    return writeBytes(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), &guard);
}

void AtomicFile::setFaultHook(std::function<bool(Stage)> h, int error) {
    registerReset("platform.AtomicFile.faultHook", [] {
        std::lock_guard<std::mutex> lock(hookMutex());
        hook() = nullptr;
        injectedFaultError() = 0;
    });
    std::lock_guard<std::mutex> lock(hookMutex());
    hook() = std::move(h);
    injectedFaultError() = error;
}

}  // namespace platform
