// The run engine's services on a diagram.
#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::checkObjectFull (no runs yet, so there is nothing to re-check)
void kivDiagramm::checkObjectFull(const std::shared_ptr<kivObject>&, const std::shared_ptr<kivObject>&) {}

// SEAM: kivDiagramm::checkCompleteStatusFull (no runs yet, so the status does not change)
void kivDiagramm::checkCompleteStatusFull() {}

// SEAM: kivDiagramm::checkObject (no runs yet)
void kivDiagramm::checkObject(const std::shared_ptr<kivObject>&, const std::shared_ptr<kivObject>&, int32_t) {}
// SEAM: kivDiagramm::checkCompleteStatus (mode)
void kivDiagramm::checkCompleteStatus(int32_t) {}
// SEAM: kivDiagramm::checkCompleteStatus (mode, parent context)
void kivDiagramm::checkCompleteStatus(int32_t, const OptString&) {}
// SEAM: kivDiagramm::diagrammRollback (no timings to remove)
void kivDiagramm::diagrammRollback(int32_t) {}
// SEAM: kivDiagramm::diagrammRun (mode)
void kivDiagramm::diagrammRun(int32_t) {}
// SEAM: kivDiagramm::diagrammRun (mode, parent context)
void kivDiagramm::diagrammRun(int32_t, const OptString&) {}
// SEAM: kivDiagramm::diagrammCompleted
void kivDiagramm::diagrammCompleted(int32_t, const OptString&) {}
// SEAM: kivDiagramm::waveFromObject
void kivDiagramm::waveFromObject(const std::shared_ptr<kivObject>&, const std::shared_ptr<kivObject>&, int32_t) {}
// SEAM: kivDiagramm::isHaveTimings (no object has timings yet)
bool kivDiagramm::isHaveTimings() { return false; }

bool kivDiagramm::isNotFolder() {
    if (kivID_ == 1) return false;
    auto p = parent();
    if (!p) return false;
    return p->kivType() != ObjectTypeFolder;
}
