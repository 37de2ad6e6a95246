// Descriptors served by the main run loop: their handlers run there when they can be read,
// and run() waits on them as on its timers and dispatched work.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/time/Clock.h"

namespace readablesourcetest {

using platform::RunLoop;

struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int ends[2];
        if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
    ~Pipe() {
        ::close(read);
        ::close(write);
    }
    void put(const std::string& text) const { ASSERT_EQ(::write(write, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
    std::string take() const {
        std::string got;
        char buffer[64];
        for (ssize_t n; (n = ::read(read, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
        return got;
    }
};

TEST(ReadableSource, ItsHandlerRunsWhenThereIsSomethingToReadUntilItIsRemoved) {
    RunLoop& loop = RunLoop::main();
    Pipe pipe;
    std::string got;
    int calls = 0;
    auto id = loop.addReadableSource(pipe.read, [&] {
        ++calls;
        got += pipe.take();
    });
    loop.runUntilIdle();
    EXPECT_EQ(calls, 0);
    pipe.put("ab");
    pipe.put("c");
    loop.runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, "abc");

    loop.removeReadableSource(id);
    pipe.put("d");
    loop.runUntilIdle();
    EXPECT_EQ(calls, 1);

    // A handler that removes its own source while another is ready: each runs once.
    Pipe other;
    RunLoop::SourceId self = 0;
    self = loop.addReadableSource(pipe.read, [&] {
        ++calls;
        loop.removeReadableSource(self);
    });
    loop.addReadableSource(other.read, [&] { got += other.take(); });
    other.put("e");
    loop.runUntilIdle();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(got, "abce");
}

TEST(ReadableSource, RunWakesForDataAndForWorkFromOtherThreads) {
    platform::Clock::set(1000);
    RunLoop& loop = RunLoop::main();
    Pipe pipe;
    bool timedOut = false;
    auto guard = platform::Timer::scheduled(20, false, [&](platform::Timer&) {
        timedOut = true;
        loop.quit();
    });
    loop.addReadableSource(pipe.read, [&] {
        if (pipe.take() == "quit") loop.quit();
    });

    // The other thread writes once the loop has gone idle, so run() mostly hears it while it
    // waits on the descriptors.
    for (const bool byData : {true, false}) {
        std::promise<void> idle;
        auto observer = loop.addIdleObserver([&] {
            try {
                idle.set_value();
            } catch (const std::future_error&) {
            }
        });
        std::future<void> wentIdle = idle.get_future();
        std::thread writer([&, byData] {
            wentIdle.wait();
            if (byData) pipe.put("quit");
            else platform::dispatchMain([&] { loop.quit(); });
        });
        loop.run();
        writer.join();
        loop.removeIdleObserver(observer);
        EXPECT_FALSE(timedOut) << (byData ? "data" : "dispatched work") << " did not wake the loop";
    }
    guard->invalidate();
}

}  // namespace readablesourcetest
