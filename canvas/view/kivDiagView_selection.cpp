#include "canvas/view/kivDiagView.h"

// SEAM: kivDiagView::startEditObject (selection is not built yet: nothing becomes selected)
void kivDiagView::startEditObject(const std::shared_ptr<kivObject>&) {}
// SEAM: kivDiagView::highliteObject (selection is not built yet: no highlight)
void kivDiagView::highliteObject(const std::shared_ptr<kivObject>&) {}
// SEAM: kivDiagView::dragNewObjectOn (new objects are not built yet)
void kivDiagView::dragNewObjectOn(const platform::Point&) {}
// SEAM: kivDiagView::addNewObjectOfType (new objects are not built yet: none is added)
bool kivDiagView::addNewObjectOfType(int32_t, const platform::Point&) { return false; }
// SEAM: kivDiagView::cancelDragNewObject (new objects are not built yet)
void kivDiagView::cancelDragNewObject() {}
// SEAM: kivDiagView::removeSelection (selection is not built yet: no set to remove)
void kivDiagView::removeSelection() {}
