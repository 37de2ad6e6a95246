#include "canvas/view/kivDiagView.h"

// SEAM: kivDiagView::setupTOCButtons (analysis marks are not built yet: no buttons)
void kivDiagView::setupTOCButtons() {}
// SEAM: kivDiagView::showTOCButtons (no buttons to show)
void kivDiagView::showTOCButtons(bool) {}
// SEAM: kivDiagView::updateTOCState (analysis marks are not built yet: nothing to update)
void kivDiagView::updateTOCState() {}
// SEAM: kivDiagView::gloabalAnimationWillStart (no buttons to hide during the animation)
void kivDiagView::gloabalAnimationWillStart() {}
// SEAM: kivDiagView::gloabalAnimationDidEnd
void kivDiagView::gloabalAnimationDidEnd() {}
// SEAM: kivDiagView::removeTOCButtonForObject (analysis marks are not built yet: no button to remove)
void kivDiagView::removeTOCButtonForObject(const std::shared_ptr<kivObject>&) {}
