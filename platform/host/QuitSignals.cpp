/*
 * Blocks the quit signals, then hands them one by one to a waiting thread that calls onQuit_ and
 * watches whether the launch ends. The main thread reports that end through launched(); mutex_ and
 * launchEnded_ join the two sides.
 */
#include "platform/host/QuitSignals.h"

#include <pthread.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/RunLoop.h"

namespace platform::host {

QuitSignals::QuitSignals(std::function<void(int)> onQuit) : onQuit_(std::move(onQuit)) {
    if (!onQuit_) onQuit_ = [](int) { RunLoop::main().quit(); };
    sigemptyset(&set_);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set_, s);
    // Must precede the thread's start: the waiter inherits this mask, and sigwait needs its
    // signals blocked.
    pthread_sigmask(SIG_BLOCK, &set_, &previous_);
    waiter_ = std::thread([this] { wait(); });
}

QuitSignals::~QuitSignals() {
    // Wakes the waiting thread with one of its own signals, aimed at it alone.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set before the SIGTERM below, so that wait() returns instead of taking it for a quit,
        // and under the mutex, so that awaitLaunch() cannot miss the change between its check and
        // its sleep.
        stopping_ = true;
    }
    launchEnded_.notify_all();
    pthread_kill(waiter_.native_handle(), SIGTERM);
    waiter_.join();
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void QuitSignals::wait() {
    for (;;) {
        int signal = 0;
        if (sigwait(&set_, &signal) != 0) continue;
        if (stopping_) return;
        // The exchange yields the previous signal, 0 the first time. A second SIGINT (2) exits
        // with 130.
        if (received_.exchange(signal) != 0) {
            // The orderly quit is taking too long for the user: end now (the store's
            // write-ahead log keeps what was committed).
            std::_Exit(128 + signal);
        }
        log::info("signal " + std::to_string(signal) + " received; quitting");
        onQuit_(signal);
        awaitLaunch(signal);
    }
}

void QuitSignals::awaitLaunch(int signal) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto grace = std::chrono::duration<double>(kLaunchGrace);
    if (launchEnded_.wait_for(lock, grace, [this] { return launched_ || stopping_; })) return;
    log::warning("the launch did not end within " + std::to_string(kLaunchGrace).substr(0, 3) +
                 " s of the signal; ending now");
    std::_Exit(128 + signal);
}

void QuitSignals::launched() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        launched_ = true;
    }
    launchEnded_.notify_all();
    // Repeats the quit on the calling thread, so onQuit_ must bear being called twice and from
    // either thread.
    if (received_.load() != 0) onQuit_(received_.load());
}

}  // namespace platform::host
