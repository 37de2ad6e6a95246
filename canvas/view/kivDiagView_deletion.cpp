#include "canvas/view/kivDiagView.h"

// SEAM: kivDiagView::deleteAction (the confirmation sheet of deletion by touch is not built yet: nothing is offered)
bool kivDiagView::deleteAction() { return false; }
