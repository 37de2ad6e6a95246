// The run engine's services on a diagram.
#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::checkObjectFull (no runs yet, so there is nothing to re-check)
void kivDiagramm::checkObjectFull(const std::shared_ptr<kivObject>&, const std::shared_ptr<kivObject>&) {}

// SEAM: kivDiagramm::checkCompleteStatusFull (no runs yet, so the status does not change)
void kivDiagramm::checkCompleteStatusFull() {}
