#include "platform/foundation/files/AtomicFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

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

// Closes and removes the temporary file unless it was renamed.
struct TempFile {
    int fd = -1;
    std::string path;
    bool renamed = false;
    ~TempFile() {
        if (fd >= 0) ::close(fd);
        if (!path.empty() && !renamed) ::unlink(path.c_str());
    }
};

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

FileStatus writeBytes(const std::string& target, const std::uint8_t* data, std::size_t size,
                      AtomicFile::Guard* guard = nullptr) {
    std::filesystem::path p(target);
    if (p.filename().empty()) return FileStatus::failure("Cannot write " + target + ": not a file name");
    std::filesystem::path folder = p.parent_path();
    if (folder.empty()) folder = ".";

    TempFile tmp;
    std::string pattern = (folder / ("." + p.filename().string() + ".XXXXXX")).string();
    tmp.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (tmp.fd < 0) return systemFailure("Cannot create a temporary file for", target, errno);
    tmp.path = pattern;

    // mkostemp makes the file private; give it the mode of the regular file it replaces, or the
    // usual one. A link is not followed: the file takes the link's place, and what the link
    // named (a device open to everyone) has no say in who may write it.
    struct stat old {};
    mode_t mode;
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(tmp.fd, mode);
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

    // Make the rename itself durable.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return FileStatus::success();
}

}  // namespace

FileStatus AtomicFile::write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return writeBytes(path, bytes.data(), bytes.size());
}

FileStatus AtomicFile::write(const std::string& path, std::string_view text) {
    return writeBytes(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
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
