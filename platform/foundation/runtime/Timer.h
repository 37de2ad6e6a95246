#pragma once
// A timer of the main run loop: one-shot or repeating, with a fire date that can be moved
// while it waits. Main thread only.
// Invariant: a valid timer that is scheduled sits exactly once in its run loop's queue, under
// its current fire date; an invalid timer is in no queue and never fires again. The run loop
// keeps a scheduled timer alive, so dropping the last outside reference does not stop it.
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class RunLoop;

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // A timer on the main run loop that first fires `interval` seconds from now.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback callback);
    // A timer on the main run loop that first fires at `fireDate` (seconds since 1970).
    static std::shared_ptr<Timer> scheduledAt(double fireDate, double interval, bool repeats, Callback callback);
    // A timer not yet scheduled; hand it to RunLoop::addTimer.
    static std::shared_ptr<Timer> create(double fireDate, double interval, bool repeats, Callback callback);

    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    double fireDate() const { return fireDate_; }
    // Moves the next firing. A date in the past fires at the next turn of the loop. Called from
    // the timer's own callback it re-arms a one-shot timer and overrides a repeating timer's
    // next date. No effect on an invalid timer.
    void setFireDate(double date);
    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }

    // Stops the timer for good and releases its callback (and what the callback captured).
    void invalidate();
    bool isValid() const { return valid_; }
    // Calls the callback now, without touching the schedule (a one-shot timer is invalidated
    // afterwards, as when it fires by itself).
    void fire();

    // Handlers that touch the model: the loop calls them only while it holds the model lock
    // (taken with a try); while a job holds the lock they wait, in their order.
    void setUsesModel(bool usesModel) { usesModel_ = usesModel; }
    bool usesModel() const { return usesModel_; }

    // An identity used to cancel groups of delayed performs (RunLoop::cancelPerforms).
    const void* owner() const { return owner_; }
    void setOwner(const void* owner) { owner_ = owner; }

private:
    friend class RunLoop;
    struct Private {};

public:
    Timer(Private, double fireDate, double interval, bool repeats, Callback callback);

private:
    double fireDate_;
    double interval_;
    bool repeats_;
    Callback callback_;
    bool valid_ = true;
    bool usesModel_ = false;
    const void* owner_ = nullptr;
    // Set while scheduled: the loop and the ordering key (fire date, then order of scheduling).
    RunLoop* loop_ = nullptr;
    std::uint64_t sequence_ = 0;
    bool firing_ = false;
    bool movedWhileFiring_ = false;
};

}  // namespace platform
