#pragma once
// A file rewritten in place at the moment a reader reaches it for the nth time (its nth open or
// its nth read), as a sync tool may rewrite a file between two readings of it: fanotify holds
// the reader until the new content is in. Needs the right to watch a file (root); available()
// answers whether it could, so a test can skip where it cannot.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace plenvio_test {

class RewriteOnAccess {
public:
    enum class At { Open, Read };

    RewriteOnAccess(const std::filesystem::path& file, At at, int nth, std::string content)
        : nth_(nth), content_(std::move(content)) {
        // The event's descriptor is opened for writing too: the new content goes through it, so
        // writing it raises no event of its own.
        fan_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDWR | O_LARGEFILE);
        stop_ = ::eventfd(0, EFD_CLOEXEC);
        const uint64_t mask = at == At::Open ? FAN_OPEN_PERM : FAN_ACCESS_PERM;
        if (fan_ < 0 || stop_ < 0 || ::fanotify_mark(fan_, FAN_MARK_ADD, mask, AT_FDCWD, file.c_str()) != 0) return;
        thread_ = std::thread([this] { listen(); });
    }
    ~RewriteOnAccess() {
        if (thread_.joinable()) {
            const uint64_t one = 1;
            if (::write(stop_, &one, sizeof one) < 0) {}
            thread_.join();
        }
        if (fan_ >= 0) ::close(fan_);
        if (stop_ >= 0) ::close(stop_);
    }
    RewriteOnAccess(const RewriteOnAccess&) = delete;
    RewriteOnAccess& operator=(const RewriteOnAccess&) = delete;

    bool available() const { return thread_.joinable(); }
    bool rewrote() const { return rewrote_; }

private:
    void listen() {
        alignas(fanotify_event_metadata) char buffer[4096];
        for (;;) {
            pollfd fds[2] = {{fan_, POLLIN, 0}, {stop_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents != 0) return;
            const ssize_t length = ::read(fan_, buffer, sizeof buffer);
            if (length <= 0) continue;
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (event->fd < 0) continue;
                if (++seen_ == nth_) {
                    rewrote_ = ::ftruncate(event->fd, 0) == 0 &&
                               ::pwrite(event->fd, content_.data(), content_.size(), 0) ==
                                   static_cast<ssize_t>(content_.size());
                }
                const fanotify_response allow{event->fd, FAN_ALLOW};
                if (::write(fan_, &allow, sizeof allow) < 0) {}
                ::close(event->fd);
            }
        }
    }

    int nth_;
    std::string content_;
    int fan_ = -1, stop_ = -1;
    int seen_ = 0;
    std::atomic<bool> rewrote_{false};
    std::thread thread_;
};

}  // namespace plenvio_test
