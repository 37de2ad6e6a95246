#include "canvas/layers/kivDiagEditGuidesLayer.h"

// SEAM: kivDiagEditGuidesLayer::drawRect (the edit drawing is not built yet: nothing is being edited to draw)
void kivDiagEditGuidesLayer::drawRect(platform::gfx::Context&, const platform::Rect&) {}
// SEAM: kivDiagEditGuidesLayer::setPoint (guides are not built yet: none shown)
void kivDiagEditGuidesLayer::setPoint(const platform::Point&) {}
// SEAM: kivDiagEditGuidesLayer::setX (guides are not built yet: none shown)
void kivDiagEditGuidesLayer::setX(double) {}
// SEAM: kivDiagEditGuidesLayer::setY (guides are not built yet: none shown)
void kivDiagEditGuidesLayer::setY(double) {}
// SEAM: kivDiagEditGuidesLayer::setRect (guides are not built yet: none shown)
void kivDiagEditGuidesLayer::setRect(const platform::Rect&) {}
// SEAM: kivDiagEditGuidesLayer::guidesOff (guides are not built yet: none to hide)
void kivDiagEditGuidesLayer::guidesOff() {}
