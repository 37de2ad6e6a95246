/*
 * Drawing stores the header's span for the touch test to reuse; a span still 0 is replaced by the
 * current bounds width and kept until a later draw overwrites it.
 */
#include "canvas/layers/kivDiagHeaderLayer.h"

#include "canvas/layers/CanvasLayerHost.h"
#include "core/kivDiagramm.h"

platform::Rect kivDiagHeaderLayer::headerTouchRect() {
    if (hSpan_ == 0) hSpan_ = static_cast<float>(bounds().width);
    const platform::Rect f = frame();
    return {f.x, f.y, hSpan_, f.height};
}

bool kivDiagHeaderLayer::isHeaderTouch(const platform::Point& p) { return headerTouchRect().contains(p); }

void kivDiagHeaderLayer::drawRect(platform::gfx::Context& ctx, const platform::Rect&) {
    if (parent() == nullptr || !parent()->diagramm()) return;
    hSpan_ = parent()->diagramm()->drawHeader(ctx);
}
