/*
 * Follows the centroid of the fingers and reports its translation and velocity. start_ and last_
 * are kept in window coordinates, the translation being their difference, and are converted to a
 * view's axes only when asked for. Moves update last_ through sample, while a change of fingers
 * goes through rebase so that the jump is not taken for movement.
 */
#include "platform/ui/gestures/PanGestureRecognizer.h"

#include <cmath>

#include "platform/ui/views/View.h"

namespace platform::ui {
namespace {

// A vector's components in a view's axes (the translation part of the transform dropped).
Point toAxes(Point v, const View* view) {
    if (view == nullptr) return v;
    // Under a view scaled by 2, a window movement of 10 becomes 5.
    AffineTransform t = view->transformToWindow().inverted();
    return {t.a * v.x + t.c * v.y, t.b * v.x + t.d * v.y};
}

Point fromAxes(Point v, const View* view) {
    if (view == nullptr) return v;
    AffineTransform t = view->transformToWindow();
    return {t.a * v.x + t.c * v.y, t.b * v.x + t.d * v.y};
}

}  // namespace

void PanGestureRecognizer::sample(double time) {
    Point c = centroid();
    double dt = time - lastTime_;
    // Velocity comes from the latest two samples: 6 points in 0.02 s is 300 points per second.
    // Equal timestamps keep the previous value instead of dividing by zero.
    if (dt > 0) velocity_ = {(c.x - last_.x) / dt, (c.y - last_.y) / dt};
    last_ = c;
    lastTime_ = time;
}

// Keeps the translation where it was when the set of fingers (and so the centroid) changes.
void PanGestureRecognizer::rebase(Point before) {
    // Moves start_ by the same jump: with start 100 and last 130, a new centroid of 180 gives
    // start 150, and the translation is still 30. velocity_ is left alone.
    Point after = centroid();
    start_ = {start_.x + after.x - before.x, start_.y + after.y - before.y};
    last_ = after;
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
    int down = static_cast<int>(numberOfTouches());
    if (down > maximumTouches_) {
        if (state() == GestureState::Possible) setState(GestureState::Failed);
        return;
    }
    if (!started_) {
        started_ = true;
        start_ = last_ = centroid();
        lastTime_ = event.timestamp();
        return;
    }
    // Another finger: the centroid jumps; keep the translation continuous.
    Point before = last_;
    rebase(before);
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
    // Sampled first, because the distance test and the actions both read last_.
    sample(event.timestamp());
    if (state() == GestureState::Possible) {
        if (static_cast<int>(numberOfTouches()) < minimumTouches_) return;
        // start_ stays put, so the first reported translation already includes the hysteresis
        // distance.
        if (std::hypot(last_.x - start_.x, last_.y - start_.y) >= hysteresis_) setState(GestureState::Began);
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet&, const Event& event) {
    int down = static_cast<int>(numberOfTouches());
    if (state() == GestureState::Possible) {
        if (down == 0) setState(GestureState::Failed);
        return;
    }
    if (state() != GestureState::Began && state() != GestureState::Changed) return;
    if (down < minimumTouches_) {
        // No sample is taken on lifting, so Ended actions see the velocity of the last move.
        setState(GestureState::Ended);
        return;
    }
    rebase(last_);
}

Point PanGestureRecognizer::translationInView(const View* view) const {
    return toAxes({last_.x - start_.x, last_.y - start_.y}, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    Point w = fromAxes(translation, view);
    // Shifts the origin so that translationInView returns the given value. Setting zero at 130
    // makes a move to 135 read as 5.
    start_ = {last_.x - w.x, last_.y - w.y};
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
    return toAxes(velocity_, view);
}

void PanGestureRecognizer::reset() {
    // Makes the next first finger set a new origin in touchesBegan.
    started_ = false;
    start_ = last_ = velocity_ = {};
    lastTime_ = 0;
}

}  // namespace platform::ui
