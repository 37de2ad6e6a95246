#pragma once
// Ends the test process with a message when a step runs longer than its limit or the process
// grows past a size: a reader that blocks on a FIFO, or reads /dev/zero without end, then
// fails the run at once instead of holding it until CTest's timeout (or eating the machine's
// memory). The step is whatever runs while the watchdog lives.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

namespace plenvio_test {

class Watchdog {
public:
    static constexpr std::size_t kMaxResidentBytes = std::size_t{1} << 30;

    Watchdog(std::string what, std::chrono::milliseconds limit, std::size_t maxResidentBytes = kMaxResidentBytes)
        : what_(std::move(what)), thread_([this, limit, maxResidentBytes] { watch(limit, maxResidentBytes); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static std::size_t residentBytes() {
        std::ifstream statm("/proc/self/statm");
        std::size_t size = 0, resident = 0;
        statm >> size >> resident;
        return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    }

    [[noreturn]] void fail(const std::string& why) {
        std::fprintf(stderr, "\n[ WATCHDOG ] %s: %s; the test fails here.\n", what_.c_str(), why.c_str());
        std::fflush(stderr);
        std::_Exit(3);
    }

    void watch(std::chrono::milliseconds limit, std::size_t maxResidentBytes) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::unique_lock<std::mutex> lock(mutex_);
        while (!done_) {
            if (std::chrono::steady_clock::now() >= deadline)
                fail("still running after " + std::to_string(limit.count()) + " ms (it hangs)");
            if (const std::size_t resident = residentBytes(); resident > maxResidentBytes)
                fail("the process holds " + std::to_string(resident >> 20) + " MB (it reads without end)");
            cv_.wait_for(lock, std::chrono::milliseconds(20));
        }
    }

    std::string what_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace plenvio_test
