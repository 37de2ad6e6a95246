#pragma once
// A minus/plus pair, 94 x 29, bordered in the tint colour. A tap on a half steps the value by
// stepValue within [minimumValue, maximumValue] (wrapping round when wraps is on) and sends
// ValueChanged; a half that cannot step is drawn disabled and ignores taps. Held down (with
// autorepeat on), it steps again after kRepeatDelay and then every kRepeatInterval.
#include "platform/ui/controls/Control.h"

namespace platform {
class Timer;
}

namespace platform::ui {

class Stepper : public Control {
public:
    static constexpr double kRepeatDelay = 0.5;
    static constexpr double kRepeatInterval = 0.1;

    explicit Stepper(const Rect& frame = {});
    ~Stepper() override;

    double value() const { return value_; }
    void setValue(double value);
    double minimumValue() const { return min_; }
    void setMinimumValue(double v);
    double maximumValue() const { return max_; }
    void setMaximumValue(double v);
    double stepValue() const { return step_; }
    void setStepValue(double v);
    bool wraps() const { return wraps_; }
    void setWraps(bool on);
    bool autorepeat() const { return autorepeat_; }
    void setAutorepeat(bool on) { autorepeat_ = on; }

    Rect decrementRect() const;
    Rect incrementRect() const;
    bool canDecrement() const;
    bool canIncrement() const;

    Size sizeThatFits(Size) const override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;

protected:
    bool beginTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;
    void cancelTracking() override;

private:
    // One step on the pressed side; false when it could not move.
    bool stepOnce();
    void stopRepeating();

    std::shared_ptr<Timer> repeat_;
    double value_ = 0;
    double min_ = 0;
    double max_ = 100;
    double step_ = 1;
    bool wraps_ = false;
    bool autorepeat_ = true;
    bool repeated_ = false;  // the held press has stepped already
    int pressed_ = 0;  // -1 minus, +1 plus
};

}  // namespace platform::ui
