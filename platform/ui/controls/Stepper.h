#pragma once
// A minus/plus pair, 94 x 29, bordered in the tint colour. A tap on a half steps the value by
// stepValue within [minimumValue, maximumValue] (wrapping round when wraps is on) and sends
// ValueChanged; a half that cannot step is drawn disabled and ignores taps.
#include "platform/ui/controls/Control.h"

namespace platform::ui {

class Stepper : public Control {
public:
    explicit Stepper(const Rect& frame = {});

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
    double value_ = 0;
    double min_ = 0;
    double max_ = 100;
    double step_ = 1;
    bool wraps_ = false;
    int pressed_ = 0;  // -1 minus, +1 plus
};

}  // namespace platform::ui
