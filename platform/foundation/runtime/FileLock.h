#pragma once
// An exclusive lock on a file, held with flock() so that the kernel lets go of it when the
// holding process ends, however it ends: a lock file left by a copy that died is free again
// and is simply taken. The file itself stays (removing it would let two processes lock two
// different files of one name).
//
// The lock belongs to the process, not to one caller: every holder in this process of the same
// file (found by device and inode, whatever path names it) shares one descriptor, and the lock
// is released when the last holder lets go. Another process is refused at once, never waited
// for. The descriptor is closed on exec, so programs this process starts never hold it.
#include <memory>
#include <string>

namespace platform {

class FileLock {
public:
    enum class Refusal { None, HeldElsewhere, CannotOpen };

    // Locks `path` (created, mode 0600, when missing). Nothing when another process holds it
    // (`why` HeldElsewhere) or the file cannot be opened or locked (CannotOpen, with the
    // reason in `error`).
    static std::shared_ptr<FileLock> tryAcquire(const std::string& path, Refusal* why = nullptr,
                                                std::string* error = nullptr);

    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    const std::string& path() const { return path_; }

private:
    FileLock(int fd, std::string path, unsigned long device, unsigned long inode);

    int fd_;
    std::string path_;
    unsigned long device_, inode_;
};

}  // namespace platform
