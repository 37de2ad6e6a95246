#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::fitSize (the canvas layout is not built yet: the size stays)
void kivDiagramm::fitSize() {}
