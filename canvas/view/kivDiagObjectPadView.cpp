#include "canvas/view/kivDiagObjectPadView.h"

kivDiagObjectPadView::kivDiagObjectPadView(const platform::Rect& frame, bool vertical, kivDiagViewController* controller)
    : View(frame), isVertical_(vertical), controller_(controller) {}

void kivDiagObjectPadView::setIsVertical(bool vertical) {
    if (vertical == isVertical_) return;
    isVertical_ = vertical;
    setNeedsDisplay();
}

void kivDiagObjectPadView::diagramStyleHasChanged() { setNeedsDisplay(); }

// SEAM: kivDiagObjectPadView::drawRect (the object pad is not built yet: no samples to draw)
void kivDiagObjectPadView::drawRect(platform::gfx::Context&, const platform::Rect&) {}
