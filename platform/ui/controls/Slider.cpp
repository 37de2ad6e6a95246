/*
 * Holds a value within a range and maps it to a thumb position and back. Touches go through
 * userSet, which stores the value through setValue and sends ValueChanged if the slider is
 * continuous; otherwise one event may follow when the finger lifts. Values set from code send
 * nothing.
 */
#include "platform/ui/controls/Slider.h"

#include <algorithm>

#include "platform/graphics/Context.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/Touch.h"

namespace platform::ui {

Slider::Slider(const Rect& frame) : Control(frame) { setContentMode(ContentMode::Redraw); }

void Slider::setValue(double value, bool) {
    // std::clamp needs its lower bound not to exceed the upper one, hence the inner max. The
    // second argument is ignored.
    double v = std::clamp(value, min_, std::max(min_, max_));
    if (v == value_) return;
    value_ = v;
    setNeedsDisplay();
}

void Slider::setMinimumValue(double v) {
    min_ = v;
    // The other limit gives way first, then the value is clamped again: with range 0 to 1 and
    // value 0.5, a minimum of 2 makes all three 2.
    if (max_ < min_) max_ = min_;
    setValue(value_);
    // Needed even when the value stays the same, since the thumb's place depends on the range too.
    setNeedsDisplay();
}

void Slider::setMaximumValue(double v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    setValue(value_);
    setNeedsDisplay();
}

Rect Slider::trackRect() const {
    Rect b = bounds();
    return {b.x, b.midY() - look::kSliderTrackHeight / 2, b.width, look::kSliderTrackHeight};
}

Rect Slider::thumbRect() const {
    Rect b = bounds();
    double span = std::max(0.0, b.width - look::kSliderThumb);
    // An empty range puts the thumb at the left end instead of dividing by zero.
    double f = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
    return {b.x + f * span, b.midY() - look::kSliderThumb / 2, look::kSliderThumb, look::kSliderThumb};
}

double Slider::valueAtX(double x) const {
    Rect b = bounds();
    double span = b.width - look::kSliderThumb;
    if (span <= 0) return min_;
    // The inverse of thumbRect, with x taken as the thumb's middle, hence the half thumb. Points
    // past either end give the minimum or maximum.
    double f = std::clamp((x - b.x - look::kSliderThumb / 2) / span, 0.0, 1.0);
    return min_ + f * (max_ - min_);
}

Size Slider::sizeThatFits(Size size) const { return {size.width > 0 ? size.width : 118, look::kSliderThumb + 6}; }

bool Slider::beginTracking(const Touch& touch) {
    // Must be noted before a touch on the track moves the value, as endTracking compares against
    // it.
    startValue_ = value_;
    Point p = touch.locationInView(this);
    Rect thumb = thumbRect();
    // Grabbing the thumb keeps it under the finger where it was held; touching the track
    // jumps the thumb to the finger.
    if (thumb.inset(-8, -8).contains(p)) grabOffset_ = p.x - thumb.midX();
    else {
        grabOffset_ = 0;
        userSet(valueAtX(p.x));
    }
    return true;
}

bool Slider::continueTracking(const Touch& touch) {
    // If the thumb's middle was at 50 and the finger landed at 53, the offset is 3, and moving to
    // 63 puts the middle at 60.
    userSet(valueAtX(touch.locationInView(this).x - grabOffset_));
    return true;
}

void Slider::endTracking(const Touch& touch) {
    userSet(valueAtX(touch.locationInView(this).x - grabOffset_));
    if (!continuous_ && value_ != startValue_) sendActionsForControlEvents(ControlEventValueChanged);
}

void Slider::userSet(double value) {
    double before = value_;
    setValue(value);
    // Compares the clamped result, so dragging on past an end sends no more events.
    if (continuous_ && value_ != before) sendActionsForControlEvents(ControlEventValueChanged);
}

void Slider::drawRect(gfx::Context& ctx, const Rect&) {
    Rect track = trackRect(), thumb = thumbRect();
    // The two bars meet under the thumb, which hides their rounded inner ends.
    double split = thumb.midX();
    ctx.setFillColor(isEnabled() ? tintColor() : look::disabledText());
    ctx.beginPath();
    ctx.addRoundedRect({track.x, track.y, split - track.x, track.height}, track.height / 2);
    ctx.fill();
    ctx.setFillColor(look::controlTrack());
    ctx.beginPath();
    ctx.addRoundedRect({split, track.y, track.maxX() - split, track.height}, track.height / 2);
    ctx.fill();
    ctx.save();
    ctx.setShadow({0, 2}, 3, gfx::Color::rgba(0, 0, 0, 0.25));
    ctx.setFillColor(gfx::Color::white(1));
    ctx.fillEllipse(thumb.inset(0.5, 0.5));
    // Ends the shadow here so that the thin ring around the thumb casts none.
    ctx.restore();
    ctx.setStrokeColor(gfx::Color::rgba(0, 0, 0, 0.08));
    ctx.setLineWidth(0.5);
    ctx.strokeEllipse(thumb.inset(0.5, 0.5));
}

}  // namespace platform::ui
