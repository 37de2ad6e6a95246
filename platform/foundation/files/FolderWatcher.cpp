/*
 * One thread sleeps in poll on two descriptors: inotify for folder events, and a pipe that flush()
 * and the destructor write to when they need it awake. watch() shares folders_ with that thread
 * under mutex_, while flush() matches request and served counters under flushMutex_.
 */
#include "platform/foundation/files/FolderWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/foundation/log/Log.h"

namespace platform {

FolderWatcher::FolderWatcher(Handler handler) : handler_(std::move(handler)) {
    // Non-blocking, so deliverPending() can read until nothing is left and return instead of
    // hanging.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0 || ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        log::error(std::string("Cannot watch folders: ") + std::strerror(errno));
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return;
    }
    // Started last, because run() polls both descriptors.
    thread_ = std::thread([this] { run(); });
}

FolderWatcher::~FolderWatcher() {
    if (thread_.joinable()) {
        // Set before the byte is written, so the woken thread finds it true and leaves.
        stopping_ = true;
        char byte = 0;
        while (::write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    if (fd_ >= 0) ::close(fd_);
    for (int end : wake_)
        if (end >= 0) ::close(end);
}

bool FolderWatcher::watch(const std::string& folder) {
    if (fd_ < 0) return false;
    int wd = ::inotify_add_watch(fd_, folder.c_str(),
                                 IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE);
    if (wd < 0) {
        log::error("Cannot watch " + folder + ": " + std::strerror(errno));
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // inotify gives the same descriptor for a folder already watched, so a second call replaces
    // the stored path.
    folders_[wd] = folder;
    return true;
}

void FolderWatcher::flush() {
    if (!thread_.joinable() || stopping_) return;
    std::unique_lock<std::mutex> lock(flushMutex_);
    // With flushAsked_ at 4, this call takes ticket 5 and waits until flushServed_ reaches 5; one
    // pass of the thread can serve several tickets.
    const uint64_t ticket = ++flushAsked_;
    char byte = 1;
    while (::write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    flushed_.wait(lock, [&] { return flushServed_ >= ticket || stopping_; });
}

void FolderWatcher::deliverPending(char* buffer, size_t size) {
    for (;;) {
        ssize_t n = ::read(fd_, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nothing more waiting (EAGAIN)
        for (ssize_t at = 0; at < n;) {
            auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length, so step past this one before any continue below.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->len == 0) continue;
            std::string name(event->name);
            std::string folder;
            {
                // Held for the lookup only, so the handler may itself call watch().
                std::lock_guard<std::mutex> lock(mutex_);
                auto it = folders_.find(event->wd);
                if (it == folders_.end()) continue;
                folder = it->second;
            }
            // A finished write or a rename into the folder stays Modified.
            Change change = Change::Modified;
            if (event->mask & (IN_DELETE | IN_MOVED_FROM)) change = Change::Removed;
            else if (event->mask & IN_CREATE) change = Change::Appeared;
            handler_(folder, name, change);
        }
    }
}

void FolderWatcher::run() {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (stopping_) {
            std::lock_guard<std::mutex> lock(flushMutex_);
            flushed_.notify_all();
            return;
        }
        if (fds[1].revents) {
            // A flush: what the kernel holds now goes out first, then the waiters are told.
            char bytes[64];
            // Emptied before flushAsked_ is read: a later request then leaves its byte in the pipe
            // and wakes the next poll.
            while (::read(wake_[0], bytes, sizeof bytes) > 0) {
            }
            uint64_t asked = 0;
            {
                std::lock_guard<std::mutex> lock(flushMutex_);
                asked = flushAsked_;
            }
            deliverPending(buffer, sizeof buffer);
            std::lock_guard<std::mutex> lock(flushMutex_);
            // The count taken before delivery, not the current one: a ticket drawn meanwhile waits
            // for another pass.
            flushServed_ = asked;
            flushed_.notify_all();
            continue;
        }
        deliverPending(buffer, sizeof buffer);
    }
}

}  // namespace platform
