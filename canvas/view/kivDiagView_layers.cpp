#include "canvas/view/kivDiagView.h"

// SEAM: kivDiagView::layersDidChanged (the display of neighbouring diagram layers is not built yet: no layer views besides the active one)
void kivDiagView::layersDidChanged(bool) {}
// SEAM: kivDiagView::shiftLayerToObjectAt (neighbouring diagram layers are not shown yet: no object there)
std::shared_ptr<kivObject> kivDiagView::shiftLayerToObjectAt(const platform::Point&) { return nullptr; }
