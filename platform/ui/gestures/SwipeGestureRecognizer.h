#pragma once
// Discrete: recognized when the fingers travel `minimumDistance` points in one of the allowed
// directions within `maximumDuration` seconds of touching down, without straying sideways more
// than half the distance travelled. Lifting early, going the wrong way or taking too long fails.
#include "platform/ui/gestures/GestureRecognizer.h"

namespace platform::ui {

enum SwipeDirection : unsigned {
    SwipeRight = 1u << 0,
    SwipeLeft = 1u << 1,
    SwipeUp = 1u << 2,
    SwipeDown = 1u << 3,
};

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    unsigned direction() const { return direction_; }
    void setDirection(unsigned directions) { direction_ = directions; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }
    double minimumDistance() const { return minimumDistance_; }
    void setMinimumDistance(double points) { minimumDistance_ = points; }
    double maximumDuration() const { return maximumDuration_; }
    void setMaximumDuration(double seconds) { maximumDuration_ = seconds; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

protected:
    void reset() override;

private:
    void judge(double time);
    unsigned direction_ = SwipeRight;
    int touchesRequired_ = 1;
    double minimumDistance_ = 50;
    double maximumDuration_ = 0.5;
    bool started_ = false;
    Point start_;
    double startTime_ = 0;
};

}  // namespace platform::ui
