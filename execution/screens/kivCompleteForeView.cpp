/*
 * Fills a rounded rectangle on a clear background, leaving a transparent 30-point border inside
 * the view's bounds.
 */
#include "execution/screens/kivCompleteForeView.h"

#include <numbers>

#include "platform/graphics/Context.h"

namespace {
constexpr double kInset = 30;
constexpr double kRadius = 30;
}  // namespace

kivCompleteForeView::kivCompleteForeView(const platform::Rect& frame) : View(frame) {
    setBackgroundColor(platform::gfx::Color::clear());
}

void kivCompleteForeView::drawRect(platform::gfx::Context& ctx, const platform::Rect&) {
    const platform::Rect b = bounds();
    const double minX = b.x + kInset, minY = b.y + kInset;
    const double maxX = b.x + b.width - kInset, maxY = b.y + b.height - kInset;
    constexpr double pi = std::numbers::pi;
    // Four quarter arcs, clockwise from the top left corner.
    ctx.beginPath();
    // The centres lie one radius inside the inset edges: in a 360-point wide view the arcs touch x
    // = 30 and x = 330. Arcs are joined by straight lines within one path, so their order must
    // follow the outline.
    ctx.addArc(minX + kRadius, minY + kRadius, kRadius, pi, 1.5 * pi, 0);
    ctx.addArc(maxX - kRadius, minY + kRadius, kRadius, 1.5 * pi, 2 * pi, 0);
    ctx.addArc(maxX - kRadius, maxY - kRadius, kRadius, 0, 0.5 * pi, 0);
    ctx.addArc(minX + kRadius, maxY - kRadius, kRadius, 0.5 * pi, pi, 0);
    ctx.closePath();
    ctx.setFillColor(platform::gfx::Color::rgba(0.12, 0.6, 0.12, 0.9));
    ctx.fill();
}
