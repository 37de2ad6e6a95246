#include "platform/host/HandOver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/FileLock.h"
#include "platform/foundation/runtime/Timer.h"

namespace platform::host {
namespace {

using Steady = std::chrono::steady_clock;

constexpr int kBacklog = static_cast<int>(HandOver::kMaximumClients);
// The longest answer a start reads (a refusal's reason is cut to fit).
constexpr std::size_t kMaximumAnswer = 1024;
// How often a start looks again for a copy that holds the lock but does not listen yet.
constexpr std::chrono::milliseconds kRetry{10};
// After accept() failed for want of descriptors, the listener rests this long.
constexpr double kRelistenDelay = 0.5;

// A socket address for `path`. A path longer than an address holds is reached through the
// descriptor of its folder ("/proc/self/fd/N/name"); `folder` then keeps that open.
class Address {
public:
    explicit Address(const std::string& path) {
        std::string name = path;
        if (name.size() >= sizeof addr_.sun_path) {
            std::filesystem::path p(path);
            folder_ = ::open(p.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (folder_ < 0) return;
            name = "/proc/self/fd/" + std::to_string(folder_) + "/" + p.filename().string();
            if (name.size() >= sizeof addr_.sun_path) return;
        }
        addr_.sun_family = AF_UNIX;
        std::memcpy(addr_.sun_path, name.c_str(), name.size() + 1);
        ok_ = true;
    }
    ~Address() {
        if (folder_ >= 0) ::close(folder_);
    }
    Address(const Address&) = delete;
    Address& operator=(const Address&) = delete;

    bool ok() const { return ok_; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&addr_); }
    socklen_t size() const { return sizeof addr_; }

private:
    sockaddr_un addr_{};
    int folder_ = -1;
    bool ok_ = false;
};

int remainingMs(Steady::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, Steady::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, remainingMs(deadline));
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool sameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

}  // namespace

struct HandOver::Client {
    int fd = -1;
    RunLoop::SourceId source = 0;
    std::shared_ptr<Timer> timeout;
    std::string message;
    // The message passed kMaximumMessage: the rest is read and let go, so the start can end
    // its message and hear the refusal instead of a reset connection.
    bool tooLong = false;
};

HandOver::HandOver(std::string lockPath, std::string socketPath, std::chrono::milliseconds patience,
                   std::chrono::milliseconds answerTimeout)
    : lockPath_(std::move(lockPath)), socketPath_(std::move(socketPath)), patience_(patience), answerTimeout_(answerTimeout) {}

HandOver::~HandOver() {
    stopServing();
    lock_.reset();
}

HandOver::Outcome HandOver::claim(const std::vector<std::string>& arguments, std::string* refusal) {
    const auto giveUp = Steady::now() + patience_;
    for (;;) {
        FileLock::Refusal why = FileLock::Refusal::None;
        std::string error;
        if (auto lock = FileLock::tryAcquire(lockPath_, &why, &error)) {
            lock_ = std::move(lock);
            listen();
            return Outcome::First;
        }
        if (why == FileLock::Refusal::CannotOpen) {
            log::warning("cannot tell whether another copy runs: " + error);
            return Outcome::Unavailable;
        }
        switch (deliver(socketPath_, arguments, Steady::now() + answerTimeout_, refusal)) {
            case Delivery::Delivered: return Outcome::HandedOver;
            case Delivery::Refused: return Outcome::Refused;
            case Delivery::NoAnswer: return Outcome::NoAnswer;
            case Delivery::NotListening: break;
        }
        if (Steady::now() >= giveUp) return Outcome::NoAnswer;
        std::this_thread::sleep_for(kRetry);
    }
}

bool HandOver::listen() {
    // The lock is ours, so a socket file left here belongs to a copy that died.
    ::unlink(socketPath_.c_str());
    Address address(socketPath_);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (!address.ok() || fd < 0 || ::bind(fd, address.get(), address.size()) != 0 || ::listen(fd, kBacklog) != 0) {
        log::warning("later starts cannot hand over to this copy: " + socketPath_ + ": " +
                     (address.ok() ? std::strerror(errno) : "the path is too long"));
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::chmod(socketPath_.c_str(), 0600);
    listenFd_ = fd;
    return true;
}

void HandOver::serve(Handler received) {
    if (listenFd_ < 0) return;
    received_ = std::move(received);
    watchListener();
    log::info("later starts hand over to this copy at " + socketPath_);
}

void HandOver::watchListener() {
    listenSource_ = RunLoop::main().addReadableSource(listenFd_, [this] { acceptPending(); });
}

void HandOver::acceptPending() {
    // A handler may stop the serving while this runs.
    while (listenFd_ >= 0) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // Out of descriptors: the waiting start stays queued; look again in a while rather
            // than at every turn of the loop.
            log::warning(std::string("cannot take a later start: ") + std::strerror(errno));
            RunLoop::main().removeReadableSource(listenSource_);
            listenSource_ = 0;
            relisten_ = Timer::scheduled(kRelistenDelay, false, [this](Timer&) {
                if (listenFd_ >= 0 && listenSource_ == 0) watchListener();
            });
            return;
        }
        if (!sameUser(fd)) {
            ::close(fd);
            continue;
        }
        // Full: the oldest connection, which has had the longest to say what it came for,
        // makes room. A start sends its whole message as it connects.
        if (clients_.size() >= kMaximumClients) {
            const auto oldest = clients_.front();
            drop(oldest);
        }
        auto client = std::make_shared<Client>();
        client->fd = fd;
        std::weak_ptr<Client> weak = client;
        client->source = RunLoop::main().addReadableSource(fd, [this, weak] {
            if (auto c = weak.lock()) readClient(c);
        });
        client->timeout = Timer::scheduled(kClientTimeout, false, [this, weak](Timer&) {
            if (auto c = weak.lock()) drop(c);
        });
        clients_.push_back(client);
        // What a start sent as it connected is taken at once, before later connections can
        // push it out.
        readClient(client);
    }
}

void HandOver::readClient(const std::shared_ptr<Client>& client) {
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(client->fd, buffer, sizeof buffer);
        if (n > 0) {
            if (client->tooLong) continue;
            client->message.append(buffer, static_cast<std::size_t>(n));
            if (client->message.size() > kMaximumMessage) {
                if (!client->message.starts_with(kGreeting)) {
                    drop(client);
                    return;
                }
                client->tooLong = true;
                client->message = kGreeting;
            }
            continue;
        }
        if (n == 0) {
            finish(client);
            return;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) drop(client);
        return;
    }
}

void HandOver::finish(const std::shared_ptr<Client>& client) {
    const std::string greeting = kGreeting;
    const std::string& m = client->message;
    if (m.compare(0, greeting.size(), greeting) != 0) {
        drop(client);
        return;
    }
    const Reply reply = client->tooLong ? refuse("a start hands over at most " + std::to_string(kMaximumMessage / 1024) + " KB")
                        : m.size() > greeting.size() && m.back() != '\0'
                            ? refuse("its last argument does not end with a NUL byte")
                            : take(m.substr(greeting.size()));
    // Answered only now that the handler took the arguments in (or said why not); a start that
    // went away already is no matter.
    const std::string answer =
        reply.taken ? std::string(kAnswer)
                    : kRefusal + log::oneLine(reply.reason, kMaximumAnswer - std::strlen(kRefusal) - 64) + "\n";
    (void)::send(client->fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    drop(client);
}

HandOver::Reply HandOver::refuse(const std::string& reason) {
    log::warning("a later start was refused: " + reason);
    return {false, reason};
}

HandOver::Reply HandOver::take(const std::string& body) {
    const auto count = static_cast<std::size_t>(std::count(body.begin(), body.end(), '\0'));
    if (count > kMaximumArguments)
        return refuse("a start hands over at most " + std::to_string(kMaximumArguments) + " arguments, not " +
                      std::to_string(count));
    std::vector<std::string> arguments;
    for (std::size_t at = 0; at < body.size();) {
        const std::size_t end = body.find('\0', at);
        arguments.push_back(body.substr(at, end - at));
        at = end + 1;
    }
    if (!received_) return {};
    return received_(arguments);
}

void HandOver::drop(const std::shared_ptr<Client>& client) {
    if (client->fd < 0) return;
    RunLoop::main().removeReadableSource(client->source);
    if (client->timeout) client->timeout->invalidate();
    ::close(client->fd);
    client->fd = -1;
    std::erase(clients_, client);
}

void HandOver::stopServing() {
    auto clients = clients_;
    for (const auto& c : clients) drop(c);
    if (relisten_) relisten_->invalidate();
    relisten_.reset();
    if (listenSource_ != 0) RunLoop::main().removeReadableSource(listenSource_);
    listenSource_ = 0;
    if (listenFd_ < 0) return;
    ::close(listenFd_);
    listenFd_ = -1;
    // Still ours while the lock is held: starts from now on wait for the lock instead.
    if (lock_) ::unlink(socketPath_.c_str());
}

HandOver::Delivery HandOver::deliver(const std::string& socketPath, const std::vector<std::string>& arguments,
                                     Steady::time_point deadline, std::string* refusal) {
    Address address(socketPath);
    if (!address.ok()) return Delivery::NotListening;
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) return Delivery::NotListening;
    // No file, a file no one listens on, or a queue that is full: the holder may be starting.
    if (::connect(socket.get(), address.get(), address.size()) != 0) return Delivery::NotListening;

    std::string message = kGreeting;
    for (const auto& a : arguments) {
        message += a;
        message.push_back('\0');
    }
    for (std::size_t sent = 0; sent < message.size();) {
        ssize_t n = ::send(socket.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(socket.get(), POLLOUT, deadline)) return Delivery::NoAnswer;
        } else {
            return Delivery::NotListening;  // it went away: the lock is tried again
        }
    }
    ::shutdown(socket.get(), SHUT_WR);

    // One line: kAnswer, or kRefusal and the reason.
    std::string answer;
    while (answer.find('\n') == std::string::npos && answer.size() < kMaximumAnswer) {
        if (!waitFor(socket.get(), POLLIN, deadline)) return Delivery::NoAnswer;
        char buffer[256];
        ssize_t n = ::read(socket.get(), buffer, sizeof buffer);
        if (n > 0) {
            answer.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        } else {
            // Closed unanswered: the copy quit before it read this start.
            return Delivery::NotListening;
        }
    }
    if (answer == kAnswer) return Delivery::Delivered;
    const std::string refused = kRefusal;
    const std::size_t end = answer.find('\n');
    if (answer.compare(0, refused.size(), refused) != 0 || end == std::string::npos) return Delivery::NotListening;
    if (refusal) *refusal = answer.substr(refused.size(), end - refused.size());
    return Delivery::Refused;
}

}  // namespace platform::host
