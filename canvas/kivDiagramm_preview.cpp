// A diagram's thumbnail drawn into a rectangle (the drill-down preview of an object).
#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::drawPreview (the fitted thumbnail of the canvas): draws nothing and uses no room
platform::Rect kivDiagramm::drawPreview(platform::gfx::Context&, const platform::Rect&) { return platform::Rect{}; }
