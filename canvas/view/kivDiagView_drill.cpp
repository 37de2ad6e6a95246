// Going down into the edited object's diagram and back up to the parent diagram; the screen
// does the switch and its zoom.
#include "canvas/view/kivDiagView.h"

#include "canvas/view/kivDiagViewDelegate.h"
#include "core/kivDiagramm.h"

void kivDiagView::drillDown() {
    if (!editedObject_ || delegate_ == nullptr) return;
    if (auto inner = editedObject_->drillDown()) delegate_->drillDownTo(inner, editedObject_->rect());
}

void kivDiagView::rollUp() {
    if (!diagramm_ || delegate_ == nullptr) return;
    auto holder = diagramm_->parent();
    if (!holder) return;
    if (auto outer = holder->diagramm()) delegate_->rollUpTo(outer, holder->rect());
}

// SEAM: kivDiagView::dragAndDrillTo (drag-and-drill is not built yet: nothing moves down)
bool kivDiagView::dragAndDrillTo(const std::shared_ptr<kivObject>&) { return false; }

void kivDiagView::drillSet() { dragAndDrillTo(nullptr); }
