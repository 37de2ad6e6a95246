/*
 * Turns the distance between two fingers into a scale and its rate of change. touchesBegan records
 * the starting distance, touchesMoved refreshes the current one and moves the state along, and
 * touchesEnded closes the gesture. A positive initial_ marks a measure under way, so reset must
 * zero it before the next pinch.
 */
#include "platform/ui/gestures/PinchGestureRecognizer.h"

#include <cmath>

namespace platform::ui {

double PinchGestureRecognizer::spread() const {
    auto active = activeTouches();
    if (active.size() < 2) return 0;
    Point a = active[0]->locationInWindow(), b = active[1]->locationInWindow();
    return std::hypot(a.x - b.x, a.y - b.y);
}

// With base_ at 2, a start of 100 points and 150 now, this gives 2 * 150 / 100 = 3.
double PinchGestureRecognizer::scale() const {
    if (initial_ <= 0) return base_;
    return base_ * current_ / initial_;
}

void PinchGestureRecognizer::setScale(double scale) {
    base_ = scale;
    if (current_ > 0) initial_ = current_;
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
    std::size_t down = numberOfTouches();
    if (down > 2) {
        if (state() == GestureState::Possible) setState(GestureState::Failed);
        return;
    }
    if (down == 2 && initial_ <= 0) {
        initial_ = current_ = spread();
        // Zero would read as "not started" and would be divided by in scale(), so a tiny distance
        // is used.
        if (initial_ <= 0) initial_ = current_ = 1e-6;  // fingers on one spot
        lastScale_ = scale();
        lastTime_ = event.timestamp();
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
    if (initial_ <= 0 || numberOfTouches() < 2) return;
    current_ = spread();
    double s = scale();
    double dt = event.timestamp() - lastTime_;
    // Two samples with the same timestamp keep the previous velocity instead of dividing by zero.
    if (dt > 0) velocity_ = (s - lastScale_) / dt;
    lastScale_ = s;
    lastTime_ = event.timestamp();
    if (state() == GestureState::Possible) {
        if (std::fabs(current_ - initial_) >= hysteresis_) setState(GestureState::Began);
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    if (numberOfTouches() >= 2) return;
    if (state() == GestureState::Possible) setState(GestureState::Failed);
    else if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
}

void PinchGestureRecognizer::reset() {
    initial_ = 0;
    base_ = 1;
    current_ = 0;
    lastScale_ = 1;
    lastTime_ = 0;
    velocity_ = 0;
}

}  // namespace platform::ui
