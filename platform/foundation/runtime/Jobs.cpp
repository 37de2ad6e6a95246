#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/log/Log.h"

#include <cstdio>
#include <exception>

#include "platform/foundation/runtime/ModelLock.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/Timer.h"

namespace platform {

Jobs& Jobs::shared() {
    static Jobs* jobs = [] {
        RunLoop::main();  // registered first, so the jobs are reset (joined) before the loop
        auto* made = new Jobs();  // lives for the whole process; reset joins its thread
        registerReset("platform.Jobs", [made] { made->reset(); });
        return made;
    }();
    return *jobs;
}

Jobs::Jobs() = default;

Jobs::~Jobs() {
    reset();
}

void Jobs::submit(std::function<void()> work, std::function<void()> finisher) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(Job{std::move(work), std::move(finisher)});
    }
    RunLoop::main().beginActivity();
    ensureThread();
    ensurePollTimer();
    cv_.notify_all();
}

bool Jobs::isStopping() const {
    return stopping_.load(std::memory_order_acquire) || RunLoop::main().isQuitRequested();
}

void Jobs::hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
}

void Jobs::release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
    }
    cv_.notify_all();
}

bool Jobs::isBusy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !queue_.empty() || running_ || awaitingFinisher_;
}

void Jobs::ensureThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable()) return;
    stop_ = false;
    thread_ = std::thread([this] { threadMain(); });
}

void Jobs::ensurePollTimer() {
    if (pollTimer_ && pollTimer_->isValid()) return;
    pollTimer_ = Timer::scheduled(pollInterval, true, [this](Timer&) { poll(); });
    // The finisher touches the model. As a model item the poll keeps its place behind the model
    // work the job held back (a dismissal's completion, a touch): a plain timer would overtake
    // it and the finisher would run against screens that are already on their way out.
    pollTimer_->setUsesModel(true);
}

void Jobs::threadMain() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait(lock, [this] { return stop_ || (!queue_.empty() && !awaitingFinisher_ && !held_); });
            if (stop_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            running_ = true;
        }
        lockModel();
        try {
            if (job.work) job.work();
        } catch (const std::exception& e) {
            log::error(std::string("background job failed: ") + e.what());
        } catch (...) {
            log::error("background job failed");
        }
        unlockModel();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            running_ = false;
            awaitingFinisher_ = true;
            finishedFinisher_ = std::move(job.finisher);
            ready_.store(true, std::memory_order_release);
        }
        cv_.notify_all();
    }
}

bool Jobs::poll() {
    if (!ready_.load(std::memory_order_acquire)) return false;
    std::function<void()> finisher;
    bool more;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ready_.store(false, std::memory_order_release);
        finisher = std::move(finishedFinisher_);
        finishedFinisher_ = nullptr;
    }
    if (finisher) finisher();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        awaitingFinisher_ = false;
        more = !queue_.empty() || running_;
    }
    cv_.notify_all();
    RunLoop::main().endActivity();
    if (!more && pollTimer_) {
        pollTimer_->invalidate();
        pollTimer_.reset();
    }
    return true;
}

void Jobs::waitForJob() {
    RunLoop& loop = RunLoop::main();
    for (;;) {
        loop.runUntilIdle();
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (queue_.empty() && !running_ && !awaitingFinisher_) break;
            cv_.wait(lock, [this] { return ready_.load() || stop_; });
            if (stop_) break;
        }
        // The job has let go of the model: the work it held back goes first, as it would before
        // the poll timer's next firing; then what that firing does, without moving the clock.
        loop.runUntilIdle();
        poll();
    }
    loop.runUntilIdle();
}

void Jobs::waitForWork() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return stop_ || awaitingFinisher_ || (queue_.empty() && !running_); });
}

void Jobs::reset() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    stopping_.store(true, std::memory_order_release);
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    stopping_.store(false, std::memory_order_release);
    std::deque<Job> queue;
    std::function<void()> finisher;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue.swap(queue_);
        finisher = std::move(finishedFinisher_);
        finishedFinisher_ = nullptr;
        running_ = false;
        awaitingFinisher_ = false;
        ready_.store(false);
        stop_ = false;
        held_ = false;
    }
    if (pollTimer_) pollTimer_->invalidate();
    pollTimer_.reset();
}

}  // namespace platform
