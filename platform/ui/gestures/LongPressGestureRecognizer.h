#pragma once
// Continuous: begins when the required fingers have stayed down for minimumPressDuration
// within allowableMovement; then every move is a change, and the lift ends it. Lifting or
// straying before the time fails it. The wait is a run-loop timer, so it fires in order with
// the touch events and follows the settable clock.
#include <memory>

#include "platform/ui/gestures/GestureRecognizer.h"

namespace platform {
class Timer;
}

namespace platform::ui {

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }

    ~LongPressGestureRecognizer() override;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    void reset() override;

private:
    void stopTimer();
    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = 10;
    int touchesRequired_ = 1;
    Point start_;
    std::shared_ptr<Timer> timer_;
};

}  // namespace platform::ui
