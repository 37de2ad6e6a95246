#include "platform/foundation/runtime/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {
namespace {

using FileId = std::pair<unsigned long, unsigned long>;  // device, inode

struct Held {
    std::mutex mutex;
    std::map<FileId, std::weak_ptr<FileLock>> locks;
};

// Lives for the whole process: holders kept by other statics let go after static destruction.
Held& held() {
    static Held* h = new Held;
    return *h;
}

}  // namespace

std::shared_ptr<FileLock> FileLock::tryAcquire(const std::string& path, Refusal* why, std::string* error) {
    auto refuse = [&](Refusal r, const std::string& text) -> std::shared_ptr<FileLock> {
        if (why != nullptr) *why = r;
        if (error != nullptr) *error = text;
        return nullptr;
    };
    if (why != nullptr) *why = Refusal::None;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return refuse(Refusal::CannotOpen, "cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return refuse(Refusal::CannotOpen, "cannot look at " + path + ": " + std::strerror(err));
    }
    const FileId id{static_cast<unsigned long>(st.st_dev), static_cast<unsigned long>(st.st_ino)};

    Held& h = held();
    std::unique_lock<std::mutex> lock(h.mutex);
    for (;;) {
        auto it = h.locks.find(id);
        if (it == h.locks.end()) break;
        if (auto mine = it->second.lock()) {
            // This process holds it already: a second flock on a new descriptor would refuse us.
            ::close(fd);
            return mine;
        }
        // The last holder is letting go on another thread: its descriptor closes in a moment.
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
    int locked = 0;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return refuse(Refusal::HeldElsewhere, path + " is locked by another process");
        return refuse(Refusal::CannotOpen, "cannot lock " + path + ": " + std::strerror(err));
    }
    std::shared_ptr<FileLock> made(new FileLock(fd, path, id.first, id.second));
    h.locks[id] = made;
    return made;
}

FileLock::FileLock(int fd, std::string path, unsigned long device, unsigned long inode)
    : fd_(fd), path_(std::move(path)), device_(device), inode_(inode) {}

FileLock::~FileLock() {
    Held& h = held();
    std::lock_guard<std::mutex> lock(h.mutex);
    ::close(fd_);  // lets go of the lock
    h.locks.erase({device_, inode_});
}

}  // namespace platform
