/*
 * Draws a checkerboard and then the chosen colour over it, using the components last set.
 */
#include "objects/screens/kivColorSampleLayer.h"

#include "platform/graphics/Context.h"

using platform::Rect;
using platform::gfx::Color;

kivColorSampleLayer::kivColorSampleLayer(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::white(1));
}

void kivColorSampleLayer::drawRect(platform::gfx::Context& ctx, const Rect& dirty) {
    const Rect b = bounds();
    const double s = b.width / 4;
    if (s > 0) {
        ctx.setFillColor(Color::rgba(0, 0, 0, 0.25));
        // At width 80 the squares are 20 wide: even rows start at x = 20, odd rows at 0, each
        // stepping by 40.
        for (int r = 0; r < 4; ++r)
            for (double x = r % 2 == 0 ? s : 0; x < b.width; x += 2 * s) ctx.fillRect({x, r * s, s, s});
    }
    ctx.setFillColor(Color::rgba(colorRed_, colorGreen_, colorBlue_, colorAlpha_));
    ctx.fillRect(b);
}
