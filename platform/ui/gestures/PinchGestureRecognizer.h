#pragma once
// Continuous, two fingers: begins when their distance has changed by `hysteresis` points
// from the distance at which the second finger came down; scale is the current distance over
// that distance (times what setScale set); ends when a finger lifts. A third finger fails it
// before it began and is ignored after.
#include "platform/ui/gestures/GestureRecognizer.h"

namespace platform::ui {

class PinchGestureRecognizer : public GestureRecognizer {
public:
    double scale() const;
    // Restarts the measure from the current distance at `scale`.
    void setScale(double scale);
    // Scale per second, from the last two samples.
    double velocity() const { return velocity_; }
    double hysteresis() const { return hysteresis_; }
    void setHysteresis(double points) { hysteresis_ = points; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

protected:
    void reset() override;

private:
    double spread() const;
    double hysteresis_ = 5;
    double initial_ = 0;  // distance when both fingers were down (0: not yet)
    double base_ = 1;
    double current_ = 0;
    double lastScale_ = 1;
    double lastTime_ = 0;
    double velocity_ = 0;
};

}  // namespace platform::ui
