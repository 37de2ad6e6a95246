#pragma once
// Background jobs (import, export, analysis, report preparation): one at a time, in order, on
// the job thread. A job holds the model lock for its whole run; its finisher runs afterwards on
// the main thread, found by a repeating main-loop timer that polls the job's ready flag every
// pollInterval seconds. The next job starts only after the previous finisher ran, so a
// finisher sees the model without a job in it. The poll is a model item of the loop: a finisher
// runs after the model work that waited for the job, never ahead of it.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

class Timer;

class Jobs {
public:
    static constexpr double pollInterval = 0.7;

    static Jobs& shared();

    // Main thread. `work` runs on the job thread under the model lock; `finisher` (may be
    // empty) runs on the main loop after it.
    void submit(std::function<void()> work, std::function<void()> finisher = {});
    // Main thread. While held, submitted jobs wait in the queue; release() lets them run. The
    // windowed host holds them from opening its window until its first frame is on screen:
    // drawing needs the model a job holds for its whole run, so a first start's job would
    // otherwise keep the window from showing anything until it ended. Never wait for a job
    // (waitForJob) while held.
    void hold();
    void release();
    // True while a job is queued, running, or waiting for its finisher.
    bool isBusy() const;
    // Main thread (tests): blocks until every submitted job has run and its finisher has run on
    // the main loop, driving the loop by hand (without advancing the clock). Never call it
    // while holding the model lock (from a handler that uses the model): the job needs it.
    void waitForJob();
    // Any thread but the job thread (tests): blocks until the running job's work is done and
    // its finisher waits for the poll; returns at once when no job is queued or running.
    void waitForWork();

    // Joins the job thread after the running job (queued jobs are dropped). The application
    // calls it before leaving; the reset fixture does the same.
    void shutdown() { reset(); }
    // The stop flag: true while shutdown() waits for the running job, and from the moment the
    // main loop is asked to quit (a quit, a signal) until it returns. A long job (an import)
    // and a long main-loop handler (a cloud merge) look at it between their steps and give
    // up, so a quit waits for neither. Any thread.
    bool isStopping() const;

    ~Jobs();

private:
    Jobs();
    struct Job {
        std::function<void()> work;
        std::function<void()> finisher;
    };
    void threadMain();
    void ensureThread();
    void ensurePollTimer();
    // Main thread: runs the finisher of a finished job, if its ready flag is up.
    bool poll();
    void reset();

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Job> queue_;
    std::function<void()> finishedFinisher_;
    bool running_ = false;           // a job's work is in progress
    bool awaitingFinisher_ = false;  // work done, finisher not yet run
    bool stop_ = false;
    bool held_ = false;
    std::atomic<bool> ready_{false};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::shared_ptr<Timer> pollTimer_;
};

}  // namespace platform
