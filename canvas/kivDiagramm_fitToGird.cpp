#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::fitToGird (the canvas layout is not built yet: the object stays where it is)
void kivDiagramm::fitToGird(const std::shared_ptr<kivObject>&) {}
