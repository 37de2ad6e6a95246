/*
 * Traces four corner arcs clockwise from the top edge, relying on addArc to join each to the
 * previous point with a straight edge.
 */
#include "objects/kivRoundedRectPath.h"

#include <numbers>

#include "platform/graphics/Context.h"

void kivRoundedRectPath(platform::gfx::Context& ctx, double x, double y, double w, double h, double r) {
    // The angles are single-precision values widened, as the stored geometry expects.
    const double halfPi = static_cast<float>(std::numbers::pi / 2);
    const double pi = static_cast<float>(std::numbers::pi);
    ctx.moveTo(x + r, y);
    ctx.addArc(x + w - r, y + r, r, -halfPi, 0, 0);
    ctx.addArc(x + w - r, y + h - r, r, 0, halfPi, 0);
    ctx.addArc(x + r, y + h - r, r, halfPi, pi, 0);
    // With x = 0, y = 0 and r = 10 this arc runs from (0, 10) to (10, 0), where the path began.
    ctx.addArc(x + r, y + r, r, pi, -halfPi, 0);
}
