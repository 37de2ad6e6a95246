#pragma once
// Turns the signals that ask a process to end (SIGINT, SIGTERM, SIGHUP) into an orderly quit:
// the main run loop is asked to stop, so main() goes through the application's termination
// (saving, closing the store) as after any other quit. A second signal while that runs ends
// the process at once.
//
// The signals are blocked in the creating thread before any other thread exists (threads
// inherit the mask) and taken by one waiting thread with sigwait, so no handler runs inside
// arbitrary code. Make one early in main(), before the hosts and jobs start threads.
//
// Until launched() the main loop does not run, and a long step of the launch (a hand-over
// that waits for its answer, a large file read) looks at no quit: a signal then ends the
// process once kLaunchGrace has passed without the launch ending. Nothing is lost by it:
// the launch has no edits of the user's to save, and what it wrote is in the store's log or
// replaced whole (an interrupted first start is completed by the next start).
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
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

    // Main thread, right before the main loop runs: the launch is over. A signal that came
    // during it stops the loop at once (a loop run inside the launch may have taken its quit).
    void launched();

    // Seconds a launch may go on after a signal before the process ends without it.
    static constexpr double kLaunchGrace = 0.5;

private:
    void wait();
    // After the first signal: waits for the launch to end, and ends the process when it does
    // not within kLaunchGrace.
    void awaitLaunch(int signal);

    std::function<void(int)> onQuit_;
    sigset_t set_{}, previous_{};
    std::atomic<int> received_{0};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable launchEnded_;
    bool launched_ = false;  // guarded by mutex_
    std::thread waiter_;
};

}  // namespace platform::host
