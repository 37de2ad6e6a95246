/*
 * Holds a timer's state and leaves the queue to RunLoop. Changes of date or validity take the
 * timer out of the queue first, and firing_ with movedWhileFiring_ tells the code around a
 * callback what the callback did to its own timer.
 */
#include "platform/foundation/runtime/Timer.h"

#include <utility>

#include "platform/foundation/time/Clock.h"
#include "platform/foundation/runtime/RunLoop.h"

namespace platform {

// Public because std::make_shared needs it; the private tag type makes create() the way in for
// other code.
Timer::Timer(Private, double fireDate, double interval, bool repeats, Callback callback)
    : fireDate_(fireDate), interval_(interval), repeats_(repeats), callback_(std::move(callback)) {}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::create(double fireDate, double interval, bool repeats, Callback callback) {
    return std::make_shared<Timer>(Private{}, fireDate, interval, repeats, std::move(callback));
}

std::shared_ptr<Timer> Timer::scheduledAt(double fireDate, double interval, bool repeats, Callback callback) {
    auto timer = create(fireDate, interval, repeats, std::move(callback));
    RunLoop::main().addTimer(timer);
    return timer;
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback) {
    return scheduledAt(Clock::now() + interval, interval, repeats, std::move(callback));
}

void Timer::setFireDate(double date) {
    if (!valid_) return;
    if (firing_) movedWhileFiring_ = true;
    auto self = weak_from_this().lock();  // the loop may hold the only reference
    RunLoop* loop = loop_;
    // Must run before the date changes, since the queue finds the entry by the old date. With no
    // loop, just the date is stored.
    if (loop != nullptr) loop->unschedule(*this);
    fireDate_ = date;
    if (loop != nullptr) loop->schedule(*this);
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    // Keep ourselves alive while the loop drops its reference.
    auto self = weak_from_this().lock();
    if (loop_ != nullptr) loop_->unschedule(*this);
    // The callback may be the caller (invalidate from inside it): release it once it returns.
    if (!firing_) callback_ = nullptr;
}

void Timer::fire() {
    if (!valid_) return;
    auto self = weak_from_this().lock();
    Callback callback = callback_;
    // When fire() is called from within the timer's own callback, the outer call keeps the
    // clean-up: invalidating a one-shot timer and releasing the callback.
    bool wasFiring = firing_;
    firing_ = true;
    if (callback) callback(*this);
    firing_ = wasFiring;
    if (!wasFiring) {
        if (!repeats_ && valid_ && !movedWhileFiring_) invalidate();
        movedWhileFiring_ = false;
        if (!valid_) callback_ = nullptr;
    }
}

}  // namespace platform
