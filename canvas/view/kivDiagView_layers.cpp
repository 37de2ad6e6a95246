#include "canvas/view/kivDiagView.h"

// SEAM: kivDiagView::layersDidChanged (the display of neighbouring diagram layers is not built yet: no layer views besides the active one)
void kivDiagView::layersDidChanged(bool) {}
