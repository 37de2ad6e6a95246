#pragma once
// Turns the signals that ask a process to end (SIGINT, SIGTERM, SIGHUP) into an orderly quit:
// the main run loop is asked to stop, so main() goes through the application's termination
// (saving, closing the store) as after any other quit. A second signal while that runs ends
// the process at once.
//
// The signals are blocked in the creating thread before any other thread exists (threads
// inherit the mask) and taken by one waiting thread with sigwait, so no handler runs inside
// arbitrary code. Make one early in main(), before the hosts and jobs start threads.
#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace platform::host {

class QuitSignals {
public:
    // `onQuit` runs on the waiting thread at the first signal; by default it stops the main
    // run loop (RunLoop::quit may be called from any thread).
    explicit QuitSignals(std::function<void(int signal)> onQuit = {});
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The signal that asked for the quit, 0 while none came.
    int received() const { return received_.load(); }

private:
    void wait();

    std::function<void(int)> onQuit_;
    sigset_t set_{}, previous_{};
    std::atomic<int> received_{0};
    std::atomic<bool> stopping_{false};
    std::thread waiter_;
};

}  // namespace platform::host
