/*
 * Recognizes a press by timing it from the moment the required number of fingers is down.
 * touchesBegan records the centroid and starts the timer, whose callback moves to Began if nothing
 * has failed the gesture meanwhile. Every route that abandons the wait stops the timer first.
 */
#include "platform/ui/gestures/LongPressGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/runtime/Timer.h"

namespace platform::ui {

LongPressGestureRecognizer::~LongPressGestureRecognizer() { stopTimer(); }

void LongPressGestureRecognizer::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    if (state() != GestureState::Possible) return;
    int down = static_cast<int>(numberOfTouches());
    if (down > touchesRequired_) {
        stopTimer();
        setState(GestureState::Failed);
        return;
    }
    // Too few fingers is not a failure yet; the wait starts when the last required one lands.
    if (down < touchesRequired_) return;
    start_ = centroid();
    stopTimer();
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = Timer::scheduled(minimumPressDuration_, false, [weak](Timer&) {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        if (!self) return;
        // Clearing the timer marks the wait as served. If Began is then held for a requirement,
        // touchesMoved sees no timer and movement no longer fails the press.
        self->timer_.reset();
        if (self->state() == GestureState::Possible &&
            static_cast<int>(self->numberOfTouches()) == self->touchesRequired_)
            self->setState(GestureState::Began);
    });
    timer_->setUsesModel(true);
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    if (state() == GestureState::Possible) {
        if (!timer_) return;
        Point c = centroid();
        // Measured in a straight line from the start: with the default 10, a shift of (6, 8) is
        // exactly 10 and still passes.
        if (std::hypot(c.x - start_.x, c.y - start_.y) > allowableMovement_) {
            stopTimer();
            setState(GestureState::Failed);
        }
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    // Any lift fails the wait, even with other fingers still down.
    if (state() == GestureState::Possible) {
        stopTimer();
        setState(GestureState::Failed);
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Ended);
    }
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet& touches, const Event& event) {
    stopTimer();
    GestureRecognizer::touchesCancelled(touches, event);
}

void LongPressGestureRecognizer::reset() {
    stopTimer();
    start_ = {};
}

}  // namespace platform::ui
