// The free place the canvas finds for a rectangle.
#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::safeRectForRect (the canvas's nearest-free-place search is not built yet:
// the rectangle as asked)
platform::Rect kivDiagramm::safeRectForRect(const platform::Rect& rect) { return rect; }
