#include "canvas/layers/kivDiagEditGuidesLayer.h"

// SEAM: kivDiagEditGuidesLayer::drawRect (the edit drawing is not built yet: nothing is being edited to draw)
void kivDiagEditGuidesLayer::drawRect(platform::gfx::Context&, const platform::Rect&) {}
