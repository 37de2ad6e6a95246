/*
 * Draws a ring of spokes whose brightest one is picked from the clock, not from a counter.
 * Starting and stopping flip a flag which, together with whether the view is in a window, decides
 * in updateTimer if a repeating timer exists. The timer only asks for a redraw, and drawRect works
 * out the step afresh, so a late tick skips ahead instead of slowing the turn.
 */
#include "platform/ui/controls/ActivityIndicator.h"

#include <cmath>
#include <numbers>

#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/time/Clock.h"
#include "platform/graphics/Context.h"

namespace platform::ui {

namespace {

constexpr double kLargeSide = 37;
constexpr double kSmallSide = 20;
// Alpha of the brightest spoke and of the faintest (the trailing ones fade between them).
constexpr double kBrightAlpha = 1.0;
constexpr double kFaintAlpha = 0.22;

gfx::Color defaultColor(ActivityIndicatorStyle style) {
    return style == ActivityIndicatorStyle::Gray ? gfx::Color::white(0.5) : gfx::Color::white(1);
}

}  // namespace

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style)
    : View(Rect{0, 0, sideForStyle(style), sideForStyle(style)}), style_(style), color_(defaultColor(style)) {
    setUserInteractionEnabled(false);
    // Matches the initial state: not animating, with hidesWhenStopped_ true.
    setHidden(true);
}

ActivityIndicator::~ActivityIndicator() {
    if (timer_) timer_->invalidate();
}

double ActivityIndicator::sideForStyle(ActivityIndicatorStyle style) {
    return style == ActivityIndicatorStyle::WhiteLarge ? kLargeSide : kSmallSide;
}

// Replaces a colour given through setColor, so a custom colour has to be set after the style. The
// frame keeps its size even when the new style's side differs.
void ActivityIndicator::setStyle(ActivityIndicatorStyle style) {
    style_ = style;
    color_ = defaultColor(style);
    setNeedsDisplay();
}

void ActivityIndicator::setColor(const gfx::Color& color) {
    color_ = color;
    setNeedsDisplay();
}

void ActivityIndicator::startAnimating() {
    if (animating_) return;
    animating_ = true;
    setHidden(false);
    updateTimer();
    setNeedsDisplay();
}

void ActivityIndicator::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
    updateTimer();
    setNeedsDisplay();
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    if (!animating_) setHidden(hides);
}

// Worked example: at 10.3 s, 10.3 * 12 = 123.6, floored to 123, and 123 mod 12 gives step 3. For
// negative times fmod is zero or negative, so 12 is added; the last % turns the 12 that comes from
// an exact multiple back into 0.
int ActivityIndicator::currentStep() const {
    double steps = std::floor(Clock::now() / kStepInterval);
    return static_cast<int>(std::fmod(steps, kSpokes) + (steps < 0 ? kSpokes : 0)) % kSpokes;
}

Size ActivityIndicator::sizeThatFits(Size) const {
    double side = sideForStyle(style_);
    return {side, side};
}

// Leaving a window drops the timer but keeps animating_, so the turning resumes when the view
// enters a window again.
void ActivityIndicator::didMoveToWindow() { updateTimer(); }

void ActivityIndicator::updateTimer() {
    const bool wanted = animating_ && window() != nullptr;
    if (wanted && !timer_) {
        // A weak pointer, so the repeating timer does not keep the view alive.
        std::weak_ptr<View> weak = weak_from_this();
        timer_ = Timer::scheduled(kStepInterval, true, [weak](Timer&) {
            if (auto v = weak.lock()) v->setNeedsDisplay();
        });
    } else if (!wanted && timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

void ActivityIndicator::drawRect(gfx::Context& ctx, const Rect&) {
    const Rect b = bounds();
    const double side = std::min(b.width, b.height);
    if (side <= 0) return;
    const Point c{b.x + b.width / 2, b.y + b.height / 2};
    const double outer = side / 2;
    const double inner = outer * 0.45;
    const double width = std::max(1.5, side * (style_ == ActivityIndicatorStyle::WhiteLarge ? 0.085 : 0.1));
    const int bright = animating_ ? currentStep() : 0;

    ctx.save();
    ctx.setLineWidth(width);
    ctx.setLineCap(gfx::LineCap::Round);
    for (int i = 0; i < kSpokes; ++i) {
        // Spokes behind the bright one fade with their distance from it.
        const int behind = (bright - i + kSpokes) % kSpokes;
        // With step 3 bright, spoke 3 has alpha 1.0, spoke 2 (one behind) about 0.93, and spoke 4
        // (eleven behind) 0.22.
        const double alpha = kBrightAlpha - (kBrightAlpha - kFaintAlpha) * behind / (kSpokes - 1);
        const double angle = 2 * std::numbers::pi * i / kSpokes;
        // y grows downwards, hence the minus: angle 0 points to twelve o'clock and growing angles
        // run clockwise.
        const double dx = std::sin(angle), dy = -std::cos(angle);
        gfx::Color col = color_;
        col.a *= alpha;
        ctx.setStrokeColor(col);
        ctx.beginPath();
        ctx.moveTo(c.x + dx * inner, c.y + dy * inner);
        // The round cap reaches half a line width past the end point, so the line stops that much
        // short to stay within the outer radius.
        ctx.lineTo(c.x + dx * (outer - width / 2), c.y + dy * (outer - width / 2));
        ctx.stroke();
    }
    ctx.restore();
}

}  // namespace platform::ui
