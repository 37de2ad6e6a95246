// Growing the canvas to hold its objects.
#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::extendSize (the canvas layout is not built yet: the canvas never grows)
bool kivDiagramm::extendSize() { return false; }
