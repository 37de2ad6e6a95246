#include "inspector/kivMtUsageReserveView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"

namespace reserveview {

// The bar's inset from the field's edges, and the field's corner.
constexpr double kInset = 7;
constexpr double kCorner = 4;

platform::gfx::Color fieldGrey() { return platform::gfx::Color::white(0.9); }

void fillTriangle(platform::gfx::Context& ctx, platform::Point a, platform::Point b, platform::Point c) {
    ctx.beginPath();
    ctx.moveTo(a.x, a.y);
    ctx.lineTo(b.x, b.y);
    ctx.lineTo(c.x, c.y);
    ctx.closePath();
    ctx.fill();
}

}  // namespace reserveview

kivMtUsageReserveView::kivMtUsageReserveView(const platform::Rect& frame) : View(frame) {}

void kivMtUsageReserveView::setReservePrec(double share) {
    reservePrec_ = share;
    setNeedsDisplay();
}

void kivMtUsageReserveView::drawRect(platform::gfx::Context& ctx, const platform::Rect&) {
    using reserveview::kInset;
    const platform::Rect b = bounds();
    ctx.setFillColor(reserveview::fieldGrey());
    ctx.beginPath();
    ctx.addRoundedRect(b, reserveview::kCorner);
    ctx.fill();

    const double w = b.width - 2 * kInset;
    const double h = b.height - 2 * kInset;
    // A quarter of the bar, rounded half away from zero as the float arithmetic does it.
    const double q = std::round(static_cast<float>(w) / 4.0f);
    ctx.setFillColor(platform::gfx::Color::black());
    ctx.fillRect({2 * q + kInset, kInset + 1, w - 2 * q, h});
    ctx.setFillColor(platform::gfx::Color::rgba(1, 0, 0));
    ctx.fillRect({kInset, kInset + 1, q - 1, h});
    ctx.setFillColor(platform::gfx::Color::rgba(0, 0, 1));
    ctx.fillRect({q + kInset, kInset + 1, q - 1, h});

    if (reservePrec_ < 0) return;
    const double p = std::clamp(reservePrec_, 0.0, 1.0);
    const double m = static_cast<float>(w * p + kInset);
    // A light edge under the marker, then the marker pointing down at the bar.
    ctx.setFillColor(reserveview::fieldGrey());
    reserveview::fillTriangle(ctx, {m - h, 7}, {m, h + 7}, {m + h, 7});
    ctx.setFillColor(platform::gfx::Color::black());
    reserveview::fillTriangle(ctx, {m - h + 3, 4}, {m, h + 3}, {m + h - 3, 4});
}
