/*
 * Lets the diagram paint its footer into this layer, or leaves it empty without a diagram.
 */
#include "canvas/layers/kivDiagFooterLayer.h"

#include "canvas/layers/CanvasLayerHost.h"
#include "core/kivDiagramm.h"
#include "platform/graphics/Context.h"

void kivDiagFooterLayer::drawRect(platform::gfx::Context& ctx, const platform::Rect&) {
    if (parent() == nullptr || !parent()->diagramm()) return;
    // The footer draws in diagram coordinates.
    const platform::Rect f = frame();
    ctx.save();
    // With f.y = 700, diagram y 710 lands at 10 here.
    ctx.translate(-f.x, -f.y);
    parent()->diagramm()->drawFooter(ctx);
    ctx.restore();
}
