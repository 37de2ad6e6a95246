#pragma once
// Discrete: recognized when the required number of fingers taps the required number of times,
// each lift within kMaximumInterval of the next touch-down, no finger straying more than
// allowableMovement from where it came down.
#include <memory>
#include <vector>

#include "platform/ui/gestures/GestureRecognizer.h"

namespace platform {
class Timer;
}

namespace platform::ui {

class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kMaximumInterval = 0.35;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int n) { tapsRequired_ = n < 1 ? 1 : n; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }

    ~TapGestureRecognizer() override;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

protected:
    void reset() override;

private:
    void stopTimer();
    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    double allowableMovement_ = 10;
    int taps_ = 0;
    int fingersThisTap_ = 0;
    std::vector<std::pair<const Touch*, Point>> starts_;
    std::shared_ptr<Timer> timer_;
};

}  // namespace platform::ui
