#include "canvas/layers/kivDiagEditFrameLayer.h"

// SEAM: kivDiagEditFrameLayer::drawRect (the edit drawing is not built yet: nothing is being edited to draw)
void kivDiagEditFrameLayer::drawRect(platform::gfx::Context&, const platform::Rect&) {}
