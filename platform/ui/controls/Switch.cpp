/*
 * Tells a tap from a drag and draws the knob at a position between 0 and 1. While a drag is under
 * way dragPosition_ overrides on_, and -1 means there is none. on_ changes only in setOn and
 * endTracking, so a cancelled drag simply falls back to the old state.
 */
#include "platform/ui/controls/Switch.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/Touch.h"

namespace platform::ui {
namespace {

constexpr double kDragThreshold = 3;

}  // namespace

Switch::Switch(const Rect& frame) : Control(frame), onTint_(look::switchOn()) {
    setFrame({frame.x, frame.y, look::kSwitchWidth, look::kSwitchHeight});
    setContentMode(ContentMode::Redraw);
}

void Switch::setOn(bool on, bool) {
    if (on == on_) return;
    on_ = on;
    setNeedsDisplay();
}

void Switch::setOnTintColor(const gfx::Color& color) {
    onTint_ = color;
    setNeedsDisplay();
}

Size Switch::sizeThatFits(Size) const { return {look::kSwitchWidth, look::kSwitchHeight}; }

Rect Switch::trackRect() const {
    Rect b = bounds();
    return {b.midX() - look::kSwitchWidth / 2, b.midY() - look::kSwitchHeight / 2, look::kSwitchWidth,
            look::kSwitchHeight};
}

// Any non-negative drag position wins, including 0, the off end.
double Switch::knobPosition() const { return dragPosition_ >= 0 ? dragPosition_ : (on_ ? 1 : 0); }

bool Switch::beginTracking(const Touch& touch) {
    dragged_ = false;
    startX_ = touch.locationInView(this).x;
    dragPosition_ = -1;
    return true;
}

bool Switch::continueTracking(const Touch& touch) {
    double dx = touch.locationInView(this).x - startX_;
    // Once past the threshold the touch stays a drag, even if the finger comes back to where it
    // started.
    if (!dragged_ && std::abs(dx) < kDragThreshold) return true;
    dragged_ = true;
    // The knob's travel is width minus height: 51 - 31 = 20 points. Dragging 12 points right from
    // off gives 0 + 12 / 20 = 0.6.
    double travel = look::kSwitchWidth - look::kSwitchHeight;
    dragPosition_ = std::clamp((on_ ? 1.0 : 0.0) + dx / travel, 0.0, 1.0);
    setNeedsDisplay();
    return true;
}

void Switch::endTracking(const Touch& touch) {
    bool inside = bounds().inset(-kTrackingSlop, -kTrackingSlop).contains(touch.locationInView(this));
    bool next = on_;
    // A drag counts wherever it is released, and exactly 0.5 means on; a tap must lift within the
    // slop around the bounds.
    if (dragged_) next = dragPosition_ >= 0.5;
    else if (inside) next = !on_;
    dragPosition_ = -1;
    setNeedsDisplay();
    if (next == on_) return;
    // Stored before the event goes out, so that handlers read the new state from isOn.
    on_ = next;
    sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::cancelTracking() {
    dragPosition_ = -1;
    setNeedsDisplay();
}

void Switch::drawRect(gfx::Context& ctx, const Rect&) {
    Rect t = trackRect();
    double r = t.height / 2;
    double pos = knobPosition();
    gfx::Color offBorder = look::controlBorder();
    gfx::Color fill = onTint_;
    // The tint is laid over the grey and white layers with its opacity scaled by the position, so
    // colour fades in as the knob moves.
    fill.a *= pos;
    ctx.setFillColor(offBorder);
    ctx.beginPath();
    ctx.addRoundedRect(t, r);
    ctx.fill();
    // The "off" face inside the grey border shrinks away as the switch turns on.
    double inner = 1.5 * (1 - pos);
    if (inner > 0.01) {
        ctx.setFillColor(gfx::Color::white(1));
        ctx.beginPath();
        ctx.addRoundedRect(t.inset(inner, inner), r - inner);
        ctx.fill();
    }
    ctx.setFillColor(fill);
    ctx.beginPath();
    ctx.addRoundedRect(t, r);
    ctx.fill();
    // Leaves a 2-point margin: at height 31 the knob is 27 wide and, when on, spans 22 to 49 of
    // the 51 points.
    double knob = t.height - 4;
    double x = t.x + 2 + pos * (t.width - t.height);
    Rect k{x, t.y + 2, knob, knob};
    // Saving and restoring the context confines the shadow to the knob.
    ctx.save();
    ctx.setShadow({0, 2}, 3, gfx::Color::rgba(0, 0, 0, 0.25));
    ctx.setFillColor(gfx::Color::white(1));
    ctx.fillEllipse(k);
    ctx.restore();
    if (!isEnabled()) {
        ctx.setFillColor(gfx::Color::rgba(1, 1, 1, 0.5));
        ctx.beginPath();
        ctx.addRoundedRect(t, r);
        ctx.fill();
    }
}

}  // namespace platform::ui
