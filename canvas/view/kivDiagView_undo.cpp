#include "canvas/view/kivDiagView.h"

// SEAM: kivDiagView::isUndoRedoActive (canvas undo is not built yet: nothing to undo)
bool kivDiagView::isUndoRedoActive() { return false; }
// SEAM: kivDiagView::showUndoMenu (canvas undo is not built yet: no menu)
void kivDiagView::showUndoMenu(const std::shared_ptr<platform::ui::BarButtonItem>&) {}
