#pragma once
// Continuous: begins once the fingers' centroid has moved `hysteresis` points from where
// they came down; ends when fewer than the minimum number of fingers remain. Translation is
// measured from the touch-down point (so it includes the hysteresis) and stays continuous
// when fingers are added or lifted; velocity comes from the last two samples.
#include "platform/ui/gestures/GestureRecognizer.h"

namespace platform::ui {

class PanGestureRecognizer : public GestureRecognizer {
public:
    int minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(int n) { minimumTouches_ = n < 1 ? 1 : n; }
    int maximumNumberOfTouches() const { return maximumTouches_; }
    void setMaximumNumberOfTouches(int n) { maximumTouches_ = n; }
    double hysteresis() const { return hysteresis_; }
    void setHysteresis(double points) { hysteresis_ = points; }

    // In `view`'s coordinate axes (null: the window's).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second in `view`'s axes.
    Point velocityInView(const View* view) const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

protected:
    void reset() override;

private:
    void rebase(Point before);
    void sample(double time);
    int minimumTouches_ = 1;
    int maximumTouches_ = 1 << 20;
    double hysteresis_ = 10;
    bool started_ = false;
    Point start_;        // window coordinates: where translation counts from
    Point last_;         // the centroid at the last sample
    double lastTime_ = 0;
    Point velocity_;     // window axes
};

}  // namespace platform::ui
