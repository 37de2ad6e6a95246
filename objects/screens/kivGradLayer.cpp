/*
 * Paints a flat grey band with translucent edge lines, redrawing all of it whatever part is dirty.
 */
#include "objects/screens/kivGradLayer.h"

#include "platform/graphics/Context.h"

using platform::Rect;
using platform::gfx::Color;

kivGradLayer::kivGradLayer(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::rgba(0.3, 0.3, 0.4, 1));
}

void kivGradLayer::drawRect(platform::gfx::Context& ctx, const Rect& dirty) {
    const Rect b = bounds();
    ctx.setFillColor(Color::rgba(0.78, 0.78, 0.78, 1));
    // Must come first: the lines below are translucent and blend with this grey.
    ctx.fillRect(b);
    ctx.setFillColor(Color::rgba(0, 0, 0, 0.3));
    ctx.fillRect({b.x, b.height - 0.5, b.width, 0.5});
    ctx.fillRect({b.x, 0, b.width, 0.5});
    ctx.setFillColor(Color::rgba(1, 1, 1, 0.3));
    ctx.fillRect({b.x, 0.5, b.width, 1});
}
