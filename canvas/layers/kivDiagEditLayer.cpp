#include "canvas/layers/kivDiagEditLayer.h"

// SEAM: kivDiagEditLayer::drawRect (the edit drawing is not built yet: nothing is being edited to draw)
void kivDiagEditLayer::drawRect(platform::gfx::Context&, const platform::Rect&) {}
