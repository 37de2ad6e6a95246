#pragma once
// An on/off switch, 51 x 31 whatever frame it is given (its natural size). A tap toggles it;
// a drag moves the knob and the side it ends on decides. Only the user's change sends
// ValueChanged, and only when the value really changed.
#include "platform/ui/controls/Control.h"

namespace platform::ui {

class Switch : public Control {
public:
    explicit Switch(const Rect& frame = {});

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    const gfx::Color& onTintColor() const { return onTint_; }
    void setOnTintColor(const gfx::Color& color);

    bool tracksDrags() const override { return true; }
    Size sizeThatFits(Size) const override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;

protected:
    bool beginTracking(const Touch& touch) override;
    bool continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;
    void cancelTracking() override;

private:
    Rect trackRect() const;
    double knobPosition() const;  // 0 off .. 1 on

    gfx::Color onTint_;
    bool on_ = false;
    bool dragged_ = false;
    double startX_ = 0;
    double dragPosition_ = -1;  // while dragging
};

}  // namespace platform::ui
