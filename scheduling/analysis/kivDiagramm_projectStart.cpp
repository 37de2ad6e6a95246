#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::projectStartDate (no project analysis yet: no chain, so no start)
OptDate kivDiagramm::projectStartDate() { return std::nullopt; }
