#include "canvas/view/kivDiagObjectPadView.h"

#include "core/kivObject.h"
#include "objects/ColorIdentifiers.h"

kivDiagObjectPadView::kivDiagObjectPadView(const platform::Rect& frame, bool vertical, kivDiagViewController* controller)
    : View(frame), isVertical_(vertical), controller_(controller) {
    setBackgroundColor(kivObject::getColor(ctPadColor).color);
}

void kivDiagObjectPadView::setIsVertical(bool vertical) {
    if (vertical == isVertical_) return;
    isVertical_ = vertical;
    setNeedsDisplay();
}

void kivDiagObjectPadView::diagramStyleHasChanged() {
    setBackgroundColor(kivObject::getColor(ctPadColor).color);
    setNeedsDisplay();
}

// SEAM: kivDiagObjectPadView::drawRect (the object pad is not built yet: no samples to draw)
void kivDiagObjectPadView::drawRect(platform::gfx::Context&, const platform::Rect&) {}
