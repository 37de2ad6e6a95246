/*
 * Judges one quick stroke from where and when the last of its fingers landed. touchesBegan sets
 * that start, and judge, called from moves and lifts, settles the state once time runs out or the
 * centroid has gone far enough. A settled state makes the handlers return early until the
 * recognizer is reset.
 */
#include "platform/ui/gestures/SwipeGestureRecognizer.h"

#include <cmath>

namespace platform::ui {

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
    if (state() != GestureState::Possible) return;
    int down = static_cast<int>(numberOfTouches());
    if (down > touchesRequired_) {
        setState(GestureState::Failed);
        return;
    }
    // The swipe is measured from the moment all its fingers are down.
    if (down == touchesRequired_) {
        started_ = true;
        start_ = centroid();
        startTime_ = event.timestamp();
    }
}

void SwipeGestureRecognizer::judge(double time) {
    if (state() != GestureState::Possible || !started_) return;
    if (time - startTime_ > maximumDuration_) {
        setState(GestureState::Failed);
        return;
    }
    Point c = centroid();
    double dx = c.x - start_.x, dy = c.y - start_.y;
    struct Way {
        unsigned bit;
        double along, across;
    } ways[] = {{SwipeRight, dx, dy}, {SwipeLeft, -dx, dy}, {SwipeDown, dy, dx}, {SwipeUp, -dy, dx}};
    // The first way to reach the distance decides, whether it passes or fails. With a minimum of
    // 50, a travel of (60, 20) passes as a right swipe since 20 <= 30, while (60, 40) fails.
    for (const Way& w : ways) {
        if (w.along < minimumDistance_) continue;
        if ((direction_ & w.bit) != 0 && std::fabs(w.across) <= w.along / 2) setState(GestureState::Ended);
        else setState(GestureState::Failed);
        return;
    }
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
    if (state() != GestureState::Possible) return;
    // Once measuring has begun, a changed finger count would shift the centroid without any real
    // travel.
    if (started_ && static_cast<int>(numberOfTouches()) != touchesRequired_) {
        setState(GestureState::Failed);
        return;
    }
    judge(event.timestamp());
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, const Event& event) {
    if (state() != GestureState::Possible) return;
    judge(event.timestamp());
    if (state() == GestureState::Possible) setState(GestureState::Failed);  // lifted short of it
}

void SwipeGestureRecognizer::reset() {
    started_ = false;
    start_ = {};
    startTime_ = 0;
}

}  // namespace platform::ui
