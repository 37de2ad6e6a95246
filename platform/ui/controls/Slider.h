#pragma once
// A horizontal slider: a 2-point track with a 28-point round thumb, the part left of the
// thumb in the tint colour. Dragging the thumb (or touching the track, which jumps the thumb
// there) changes the value; a continuous slider sends ValueChanged on every move, another
// once on release and only when the value changed. Values are not rounded.
#include "platform/ui/controls/Control.h"

namespace platform::ui {

class Slider : public Control {
public:
    explicit Slider(const Rect& frame = {});

    double value() const { return value_; }
    // Clamped to [minimumValue, maximumValue].
    void setValue(double value, bool animated = false);
    double minimumValue() const { return min_; }
    void setMinimumValue(double v);
    double maximumValue() const { return max_; }
    void setMaximumValue(double v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool on) { continuous_ = on; }

    // The thumb's rectangle and the track's (bounds coordinates).
    Rect thumbRect() const;
    Rect trackRect() const;
    // The value a touch at x (bounds coordinates) sets.
    double valueAtX(double x) const;

    bool tracksDrags() const override { return true; }
    Size sizeThatFits(Size size) const override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;

protected:
    bool beginTracking(const Touch& touch) override;
    bool continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;

private:
    void userSet(double value);

    double value_ = 0;
    double min_ = 0;
    double max_ = 1;
    double startValue_ = 0;
    double grabOffset_ = 0;  // from the thumb's centre to the finger at touch-down
    bool continuous_ = true;
};

}  // namespace platform::ui
