#pragma once
// One running copy per data folder. The first start holds an exclusive lock on a lock file
// (FileLock) and listens on a Unix-domain socket; a later start that finds the lock held
// connects to the socket, hands over its arguments and leaves.
//
// What a start ends with (claim):
//   the lock is free (also when a copy that died left it)  -> First: a socket file left by a
//       dead copy is removed and a new one listens; serve() answers later starts from then on
//   the lock is held and its holder takes the arguments       -> HandedOver
//   the lock is held and its holder refuses them               -> Refused (with its reason)
//   the lock is held and no one listens (the holder is starting or quitting): the lock and
//       the socket are tried again until `patience` runs out -> NoAnswer; so is a holder that
//       takes the arguments but does not answer within `answerTimeout`
//   the lock file cannot be made                             -> Unavailable
//
// Protocol, one connection per start: the start writes kGreeting, then each argument followed
// by a NUL byte, then shuts its writing side; the running copy hands the arguments to its
// handler once the message has ended and answers what the handler says: kAnswer when every
// argument was taken in (a URL opened, a file imported or kept for import), else kRefusal and
// the reason on one line; then it closes. A start leaves with status 0 only on kAnswer.
// A message with more than kMaximumArguments arguments, one past kMaximumMessage bytes (read
// to its end and let go) and one whose last argument lacks its NUL are refused without
// reaching the handler. One without the greeting, one from another user, or one that does
// not end within kClientTimeout of its connection is dropped unanswered. At most kMaximumClients connections are served at once; a newer one takes the
// place of the oldest, so connections that say nothing cannot keep a start out.
// The running copy serves on the main run loop and never blocks it (non-blocking sockets read
// as they become readable); the arguments reach the handler there, unchecked: the caller
// decides what they may be.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/runtime/RunLoop.h"

namespace platform {
class FileLock;
class Timer;
}  // namespace platform

namespace platform::host {

class HandOver {
public:
    enum class Outcome { First, HandedOver, Refused, NoAnswer, Unavailable };
    // The handler's answer: whether every argument was taken in, else why not, with any outside
    // text in it escaped by the handler (log::quoted); the answer keeps it one line and cut
    // (log::oneLine) without escaping it again.
    struct Reply {
        bool taken = true;
        std::string reason;
    };
    using Handler = std::function<Reply(const std::vector<std::string>& arguments)>;

    static constexpr const char* kGreeting = "plenvio-handover 1\n";
    static constexpr const char* kAnswer = "ok\n";
    static constexpr const char* kRefusal = "refused ";  // then the reason and "\n"
    static constexpr std::size_t kMaximumMessage = 64 * 1024;
    static constexpr std::size_t kMaximumArguments = 16;
    static constexpr std::size_t kMaximumClients = 64;
    static constexpr double kClientTimeout = 2;  // seconds from its connection a message may take
    static constexpr std::chrono::milliseconds kPatience{3000};
    // The running copy answers from its main loop, which a first launch keeps busy for a while.
    static constexpr std::chrono::milliseconds kAnswerTimeout{10000};

    HandOver(std::string lockPath, std::string socketPath, std::chrono::milliseconds patience = kPatience,
             std::chrono::milliseconds answerTimeout = kAnswerTimeout);
    // Stops serving, removes the socket file and lets go of the lock.
    ~HandOver();
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

    // Takes the lock and listens, or hands `arguments` to the copy that holds it. Blocks for at
    // most the patience plus the answer time; call it before the main loop runs. Refused: the
    // running copy's reason in `refusal`.
    Outcome claim(const std::vector<std::string>& arguments, std::string* refusal = nullptr);
    // After First: later starts are served on the main run loop, each one's arguments handed to
    // `received` there. Main thread.
    void serve(Handler received);
    // Closes the socket and removes its file (the lock is kept until destruction, so no later
    // start opens the store while this copy still saves). Main thread.
    void stopServing();

    bool isListening() const { return listenFd_ >= 0; }
    const std::string& socketPath() const { return socketPath_; }

    // One hand-over to whoever listens at `socketPath`, waiting until `deadline` for the answer.
    // Refused: the reason in `refusal`.
    enum class Delivery { Delivered, Refused, NotListening, NoAnswer };
    static Delivery deliver(const std::string& socketPath, const std::vector<std::string>& arguments,
                            std::chrono::steady_clock::time_point deadline, std::string* refusal = nullptr);

private:
    struct Client;
    bool listen();
    void acceptPending();
    void readClient(const std::shared_ptr<Client>& client);
    void finish(const std::shared_ptr<Client>& client);
    Reply take(const std::string& message);
    static Reply refuse(const std::string& reason);  // logged
    void drop(const std::shared_ptr<Client>& client);
    void watchListener();

    std::string lockPath_, socketPath_;
    std::chrono::milliseconds patience_, answerTimeout_;
    std::shared_ptr<FileLock> lock_;
    int listenFd_ = -1;
    RunLoop::SourceId listenSource_ = 0;
    std::shared_ptr<Timer> relisten_;
    Handler received_;
    std::vector<std::shared_ptr<Client>> clients_;
};

}  // namespace platform::host
