// The hand-over between starts, in one process: the first start listens, a later start's
// arguments reach the handler on the main loop, and what is not a start's message, or a holder
// that does not answer, never gets further.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "platform/host/HandOver.h"
#include "tests/common/LockHolder.h"
#include "tests/common/TestHome.h"

namespace handovertest {

using platform::host::HandOver;
using namespace std::chrono_literals;

std::string lockPath() { return (plenvio_test::home() / "store.lock").string(); }
std::string socketPath() { return (plenvio_test::home() / "plenvio.sock").string(); }

// Runs the main loop until `done` holds, for at most a few seconds.
template <class Done>
bool runUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        platform::RunLoop::main().runUntilIdle();
        std::this_thread::sleep_for(2ms);
    }
    return done();
}

// A connection to the socket, as any local program could make one.
int connectTo(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What the other end answered before it closed (reads until the end, for at most a while).
std::string answerOn(int fd) {
    std::string got;
    char buffer[64];
    runUntil([&] {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        return n == 0 || (n < 0 && errno != EAGAIN);
    });
    return got;
}

TEST(HandOver, ALaterStartsArgumentsReachTheRunningCopyOnItsMainLoop) {
    HandOver first(lockPath(), socketPath());
    ASSERT_EQ(first.claim({}), HandOver::Outcome::First);
    ASSERT_TRUE(first.isListening());
    std::vector<std::vector<std::string>> received;
    std::future<HandOver::Delivery> delivered;
    first.serve([&](const std::vector<std::string>& arguments) {
        EXPECT_TRUE(platform::RunLoop::isMainThread());
        // The start hears nothing before the arguments were taken in.
        EXPECT_NE(delivered.wait_for(50ms), std::future_status::ready);
        received.push_back(arguments);
        return HandOver::Reply{};
    });

    const std::vector<std::vector<std::string>> starts = {
        {"plenvio://local/My_first_diagram/"}, {}, {"file:///tmp/a%20b.pvd", "second"}};
    for (const auto& arguments : starts) {
        delivered = std::async(std::launch::async, [&] {
            return HandOver::deliver(socketPath(), arguments, std::chrono::steady_clock::now() + 10s);
        });
        ASSERT_TRUE(runUntil([&] { return delivered.wait_for(0s) == std::future_status::ready; }));
        EXPECT_EQ(delivered.get(), HandOver::Delivery::Delivered);
    }
    EXPECT_EQ(received, starts);

    // Quitting: the socket goes, the lock stays until the copy has closed its store.
    first.stopServing();
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
    EXPECT_FALSE(plenvio_test::LockHolder(lockPath()).held());
    EXPECT_EQ(HandOver::deliver(socketPath(), {}, std::chrono::steady_clock::now() + 1s),
              HandOver::Delivery::NotListening);
}

// What is not a start's message is dropped unanswered; a start's message that breaks its rules
// (too long, its last argument unended) hears the refusal, also while it is still sending.
TEST(HandOver, MessagesOutsideTheProtocolAreDroppedOrRefused) {
    HandOver first(lockPath(), socketPath());
    ASSERT_EQ(first.claim({}), HandOver::Outcome::First);
    int calls = 0;
    first.serve([&](const std::vector<std::string>&) {
        ++calls;
        return HandOver::Reply{};
    });
    const std::string greeting = HandOver::kGreeting;
    const struct {
        const char* what;
        std::string message;
        std::string answer;
    } cases[] = {
        {"no greeting", "plenvio://local/id:2", ""},
        {"another protocol", "plenvio-handover 2\nplenvio://local/id:2", ""},
        {"no greeting, too long", std::string(4 * HandOver::kMaximumMessage, 'x'), ""},
        {"an argument without its end", greeting + "plenvio://local/id:2",
         "refused its last argument does not end with a NUL byte\n"},
        {"too long", greeting + std::string(HandOver::kMaximumMessage, 'x') + '\0',
         "refused a start hands over at most 64 KB\n"},
        {"far too long", greeting + std::string(16 * HandOver::kMaximumMessage, 'x') + '\0',
         "refused a start hands over at most 64 KB\n"},
    };
    for (const auto& c : cases) {
        int fd = connectTo(socketPath());
        ASSERT_GE(fd, 0);
        auto sent = std::async(std::launch::async, [&] {
            for (std::size_t at = 0; at < c.message.size();) {
                ssize_t n = ::send(fd, c.message.data() + at, c.message.size() - at, MSG_NOSIGNAL);
                if (n <= 0) return;  // dropped while still sending
                at += static_cast<std::size_t>(n);
            }
            ::shutdown(fd, SHUT_WR);
        });
        ASSERT_TRUE(runUntil([&] { return sent.wait_for(0s) == std::future_status::ready; })) << c.what;
        EXPECT_EQ(answerOn(fd), c.answer) << c.what;
        ::close(fd);
    }
    EXPECT_EQ(calls, 0);

    // A start that begins and never ends its message is let go after a while.
    platform::Clock::set(1000);
    int stalled = connectTo(socketPath());
    ASSERT_GE(stalled, 0);
    ASSERT_EQ(::send(stalled, greeting.data(), greeting.size(), MSG_NOSIGNAL), static_cast<ssize_t>(greeting.size()));
    platform::RunLoop::main().runUntilIdle();
    char byte = 0;
    EXPECT_LT(::recv(stalled, &byte, 1, MSG_DONTWAIT), 0) << "still open while it may still come";
    platform::RunLoop::main().advance(HandOver::kClientTimeout);
    EXPECT_EQ(::recv(stalled, &byte, 1, MSG_DONTWAIT), 0) << "closed";
    ::close(stalled);
    EXPECT_EQ(calls, 0);
}

// What a start hands over in one message, and what it is told.
HandOver::Delivery handOver(const std::vector<std::string>& arguments, std::string* refusal = nullptr) {
    auto delivered = std::async(std::launch::async, [&] {
        return HandOver::deliver(socketPath(), arguments, std::chrono::steady_clock::now() + 10s, refusal);
    });
    if (!runUntil([&] { return delivered.wait_for(0s) == std::future_status::ready; })) return HandOver::Delivery::NoAnswer;
    return delivered.get();
}

TEST(HandOver, ARefusalReachesTheStartWithItsReason) {
    HandOver first(lockPath(), socketPath());
    ASSERT_EQ(first.claim({}), HandOver::Outcome::First);
    std::size_t calls = 0, largest = 0;
    first.serve([&](const std::vector<std::string>& arguments) {
        ++calls;
        largest = std::max(largest, arguments.size());
        // The handler escapes what came from outside; the answer must not escape it again.
        if (arguments.size() == 2) return HandOver::Reply{false, "\"a\\nb\\\\c\": not opened"};
        return HandOver::Reply{false, "\"/tmp/p\": it is a pipe (FIFO),\nnot a regular file"};
    });
    std::string refusal;
    EXPECT_EQ(handOver({"file:///tmp/p"}, &refusal), HandOver::Delivery::Refused);
    // One line, whatever the reason held.
    EXPECT_EQ(refusal, "\"/tmp/p\": it is a pipe (FIFO),\\nnot a regular file");
    EXPECT_EQ(handOver({"a\nb\\c", "x"}, &refusal), HandOver::Delivery::Refused);
    EXPECT_EQ(refusal, "\"a\\nb\\\\c\": not opened") << "escaped once, by the handler";

    // A start hands over a bounded number of arguments: 3,000 URLs (or a message of NULs)
    // never reach the handler, and are refused as a whole.
    const struct {
        const char* what;
        std::vector<std::string> arguments;
    } many[] = {
        {"3,000 URLs", std::vector<std::string>(3000, "plenvio://local/id:2")},
        {"a message of NULs", std::vector<std::string>(HandOver::kMaximumMessage / 2, "")},
        {"one more than allowed", std::vector<std::string>(HandOver::kMaximumArguments + 1, "plenvio://local/id:2")},
    };
    for (const auto& c : many) {
        refusal.clear();
        EXPECT_EQ(handOver(c.arguments, &refusal), HandOver::Delivery::Refused) << c.what;
        EXPECT_NE(refusal.find("at most " + std::to_string(HandOver::kMaximumArguments)), std::string::npos) << refusal;
    }
    EXPECT_EQ(calls, 2u);
    EXPECT_EQ(handOver(std::vector<std::string>(HandOver::kMaximumArguments, "x")), HandOver::Delivery::Refused);
    EXPECT_EQ(largest, HandOver::kMaximumArguments);
}

TEST(HandOver, ConnectionsThatSayNothingCannotKeepAStartOut) {
    HandOver first(lockPath(), socketPath());
    ASSERT_EQ(first.claim({}), HandOver::Outcome::First);
    std::vector<std::vector<std::string>> received;
    first.serve([&](const std::vector<std::string>& arguments) {
        received.push_back(arguments);
        return HandOver::Reply{};
    });
    // Every slot taken by a connection that sends nothing (and more waiting behind them),
    // renewed as each is let go.
    std::vector<int> idle;
    auto sayNothing = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const int fd = connectTo(socketPath());
            if (fd >= 0) idle.push_back(fd);
            platform::RunLoop::main().runUntilIdle();  // taken from the queue as a copy would
        }
    };
    sayNothing(HandOver::kMaximumClients + 8);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(handOver({"plenvio://local/id:" + std::to_string(round)}), HandOver::Delivery::Delivered) << round;
        sayNothing(4);
    }
    EXPECT_EQ(received.size(), 3u);
    for (int fd : idle) ::close(fd);
}

TEST(HandOver, ASocketLeftByACopyThatDiedIsTakenOver) {
    {
        // A dead copy's socket file: bound, then closed without removing it.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath().c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    ASSERT_TRUE(std::filesystem::exists(socketPath()));
    ASSERT_LT(connectTo(socketPath()), 0);
    HandOver next(lockPath(), socketPath());
    ASSERT_EQ(next.claim({}), HandOver::Outcome::First);
    int fd = connectTo(socketPath());
    EXPECT_GE(fd, 0);
    ::close(fd);
}

TEST(HandOver, AHolderThatDoesNotAnswerEndsTheWaitInTime) {
    plenvio_test::LockHolder other(lockPath());
    ASSERT_TRUE(other.held());
    // Nobody listens: an old copy without the socket, or one that hangs before it listens.
    HandOver waiting(lockPath(), socketPath(), 100ms, 100ms);
    EXPECT_EQ(waiting.claim({"plenvio://local/id:2"}), HandOver::Outcome::NoAnswer);
    EXPECT_FALSE(waiting.isListening());

    // Someone listens but never answers.
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath().c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    EXPECT_EQ(waiting.claim({"plenvio://local/id:2"}), HandOver::Outcome::NoAnswer);
    ::close(listener);

    // A lock file that cannot be made: no hand-over at all.
    HandOver nowhere((plenvio_test::home() / "missing" / "x.lock").string(), socketPath());
    EXPECT_EQ(nowhere.claim({}), HandOver::Outcome::Unavailable);
}

TEST(HandOver, ASocketPathTooLongForAnAddressStillWorks) {
    std::filesystem::path deep = plenvio_test::home();
    while (deep.string().size() < 140) deep /= "a-rather-long-folder-name";
    std::filesystem::create_directories(deep);
    const std::string socket = (deep / "plenvio.sock").string();
    HandOver first((deep / "store.lock").string(), socket);
    ASSERT_EQ(first.claim({}), HandOver::Outcome::First);
    ASSERT_TRUE(first.isListening());
    EXPECT_TRUE(std::filesystem::exists(socket));
    std::vector<std::string> got;
    first.serve([&](const std::vector<std::string>& arguments) {
        got = arguments;
        return HandOver::Reply{};
    });
    auto delivered = std::async(std::launch::async, [&] {
        return HandOver::deliver(socket, {"plenvio://local/id:3"}, std::chrono::steady_clock::now() + 10s);
    });
    ASSERT_TRUE(runUntil([&] { return delivered.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(delivered.get(), HandOver::Delivery::Delivered);
    EXPECT_EQ(got, std::vector<std::string>{"plenvio://local/id:3"});
}

}  // namespace handovertest
