/*
 * Turns a press on one half of the control into steps of the value. beginTracking stores the side
 * in pressed_ and arms a one-shot timer, whose callback steps and then starts a repeating one;
 * endTracking steps only if that callback has not. Both routes go through stepOnce, which takes
 * the direction from pressed_ and sends the event, whereas setValue changes the value silently.
 */
#include "platform/ui/controls/Stepper.h"

#include <algorithm>

#include "platform/foundation/runtime/Timer.h"
#include "platform/graphics/Context.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/Touch.h"

namespace platform::ui {

Stepper::Stepper(const Rect& frame) : Control(frame) {
    setFrame({frame.x, frame.y, look::kStepperWidth, look::kStepperHeight});
    setContentMode(ContentMode::Redraw);
}

Stepper::~Stepper() { stopRepeating(); }

void Stepper::stopRepeating() {
    if (repeat_) repeat_->invalidate();
    repeat_.reset();
}

void Stepper::setValue(double value) {
    double v = std::clamp(value, min_, max_);
    if (v == value_) return;
    value_ = v;
    setNeedsDisplay();
}

void Stepper::setMinimumValue(double v) {
    min_ = v;
    // The other bound is pulled along to keep min_ <= max_, which std::clamp requires. With
    // 0..100, a minimum of 120 makes both bounds 120, and setValue then lifts the value to 120.
    if (max_ < min_) max_ = min_;
    setValue(value_);
    setNeedsDisplay();
}

void Stepper::setMaximumValue(double v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    setValue(value_);
    setNeedsDisplay();
}

void Stepper::setStepValue(double v) {
    // A zero step could not move the value and a negative one would swap the halves, so both are
    // ignored.
    if (v > 0) step_ = v;
}

void Stepper::setWraps(bool on) {
    wraps_ = on;
    setNeedsDisplay();
}

Rect Stepper::decrementRect() const {
    Rect b = bounds();
    return {b.x, b.y, b.width / 2, b.height};
}

Rect Stepper::incrementRect() const {
    Rect b = bounds();
    return {b.midX(), b.y, b.width / 2, b.height};
}

bool Stepper::canDecrement() const { return isEnabled() && (wraps_ || value_ > min_); }
bool Stepper::canIncrement() const { return isEnabled() && (wraps_ || value_ < max_); }

Size Stepper::sizeThatFits(Size) const { return {look::kStepperWidth, look::kStepperHeight}; }

bool Stepper::beginTracking(const Touch& touch) {
    pressed_ = touch.locationInView(this).x < bounds().midX() ? -1 : 1;
    // A half that cannot step resets the side to 0, so no timer starts and tracking is declined.
    if ((pressed_ < 0 && !canDecrement()) || (pressed_ > 0 && !canIncrement())) pressed_ = 0;
    repeated_ = false;
    setNeedsDisplay();
    if (pressed_ != 0 && autorepeat_) {
        // The callbacks hold a weak pointer, so a pending timer does not keep the stepper alive.
        std::weak_ptr<View> weak = weak_from_this();
        repeat_ = Timer::scheduled(kRepeatDelay, false, [weak](Timer&) {
            auto self = std::static_pointer_cast<Stepper>(weak.lock());
            if (!self || self->pressed_ == 0) return;
            self->repeated_ = true;
            self->stepOnce();
            self->repeat_ = Timer::scheduled(kRepeatInterval, true, [weak](Timer&) {
                auto me = std::static_pointer_cast<Stepper>(weak.lock());
                // Without wrapping, stepOnce returns false at a bound, which ends the repeat even
                // while the finger stays down.
                if (me && me->pressed_ != 0 && !me->stepOnce()) me->stopRepeating();
            });
        });
    }
    return pressed_ != 0;
}

bool Stepper::stepOnce() {
    // pressed_ is the sign. From 98 with step 5 and maximum 100, 103 becomes 100, or the minimum
    // when wrapping; the excess is not carried over.
    double next = value_ + pressed_ * step_;
    if (next > max_) next = wraps_ ? min_ : max_;
    if (next < min_) next = wraps_ ? max_ : min_;
    if (next == value_) return false;
    value_ = next;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged);
    return true;
}

void Stepper::endTracking(const Touch& touch) {
    stopRepeating();
    int side = pressed_;
    Rect half = side < 0 ? decrementRect() : incrementRect();
    // The negative inset grows the half by 10 points on each side, so a slightly stray release
    // still counts.
    bool inside = side != 0 && half.inset(-10, -10).contains(touch.locationInView(this));
    // A press that already stepped while held does not step again on release.
    if (inside && !repeated_) stepOnce();
    // Cleared only after stepOnce, which reads the side from it.
    pressed_ = 0;
    setNeedsDisplay();
}

void Stepper::cancelTracking() {
    stopRepeating();
    pressed_ = 0;
    setNeedsDisplay();
}

void Stepper::drawRect(gfx::Context& ctx, const Rect&) {
    Rect outline = bounds().inset(0.5, 0.5);
    gfx::Color tint = isEnabled() ? tintColor() : look::disabledText();
    for (int side : {-1, 1}) {
        Rect r = side < 0 ? decrementRect() : incrementRect();
        bool can = side < 0 ? canDecrement() : canIncrement();
        if (pressed_ == side) {
            gfx::Color faint = tint;
            faint.a *= 0.15;
            ctx.save();
            // The half is a plain rectangle; clipping to the outline keeps its tint inside the
            // rounded corners.
            ctx.beginPath();
            ctx.addRoundedRect(outline, look::kSegmentedCorner);
            ctx.clip();
            ctx.setFillColor(faint);
            ctx.fillRect(r);
            ctx.restore();
        }
        ctx.setFillColor(can ? tint : look::disabledText());
        ctx.fillRect({r.midX() - 7, r.midY() - 0.5, 14, 1});
        if (side > 0) ctx.fillRect({r.midX() - 0.5, r.midY() - 7, 1, 14});
    }
    ctx.setStrokeColor(tint);
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.addRoundedRect(outline, look::kSegmentedCorner);
    ctx.stroke();
    ctx.setFillColor(tint);
    ctx.fillRect({outline.midX() - 0.5, outline.y, 1, outline.height});
}

}  // namespace platform::ui
