#include "canvas/layers/kivDiagEditLayer.h"

// SEAM: kivDiagEditLayer::drawRect (the edit drawing is not built yet: nothing is being edited to draw)
void kivDiagEditLayer::drawRect(platform::gfx::Context&, const platform::Rect&) {}

// SEAM: kivDiagEditLayer::drawsEditedObjects (the edit drawing is not built yet: no copy is drawn here)
bool kivDiagEditLayer::drawsEditedObjects() const { return false; }
