/*
 * Counts taps by following fingers down and up. starts_ holds where the fingers of the current tap
 * landed, fingersThisTap_ the most that were down at once, and taps_ the finished taps. Between
 * taps a timer runs that fails the gesture unless touchesBegan stops it first.
 */
#include "platform/ui/gestures/TapGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/runtime/Timer.h"

namespace platform::ui {

TapGestureRecognizer::~TapGestureRecognizer() { stopTimer(); }

void TapGestureRecognizer::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
    if (state() != GestureState::Possible) return;
    stopTimer();
    for (const auto& t : touches) starts_.emplace_back(t.get(), t->locationInWindow());
    // Fingers may land one after another, so the peak is kept: one down, then two, counts as a
    // two-finger tap.
    fingersThisTap_ = std::max(fingersThisTap_, static_cast<int>(numberOfTouches()));
    if (fingersThisTap_ > touchesRequired_) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
    if (state() != GestureState::Possible) return;
    for (const auto& t : touches)
        for (const auto& [touch, start] : starts_)
            if (touch == t.get() && std::hypot(t->locationInWindow().x - start.x, t->locationInWindow().y - start.y) >
                                        allowableMovement_) {
                setState(GestureState::Failed);
                return;
            }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
    // The lift position is checked too, since a finger may have strayed after its last move.
    touchesMoved(touches, event);
    if (state() != GestureState::Possible || numberOfTouches() > 0) return;
    // Every finger of this tap is up.
    if (fingersThisTap_ != touchesRequired_) {
        setState(GestureState::Failed);
        return;
    }
    ++taps_;
    fingersThisTap_ = 0;
    starts_.clear();
    if (taps_ >= tapsRequired_) {
        setState(GestureState::Ended);
        return;
    }
    // The timer's block holds only a weak pointer, so waiting for the next tap does not keep the
    // recognizer alive.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = Timer::scheduled(kMaximumInterval, false, [weak](Timer&) {
        auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
        if (!self) return;
        self->timer_.reset();
        if (self->state() == GestureState::Possible) self->setState(GestureState::Failed);
    });
    timer_->setUsesModel(true);
}

void TapGestureRecognizer::reset() {
    stopTimer();
    taps_ = 0;
    fingersThisTap_ = 0;
    starts_.clear();
}

}  // namespace platform::ui
