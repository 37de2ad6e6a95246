// Project analysis of a diagram.
#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::tocAnalyseAsProject (no project analysis yet: no marks are set)
void kivDiagramm::tocAnalyseAsProject() {}
