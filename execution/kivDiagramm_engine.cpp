// The run engine's object check, waves and diagram completion.
#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::checkObject (object, exclusion, mode, context: no object check yet)
void kivDiagramm::checkObject(const std::shared_ptr<kivObject>&, const std::shared_ptr<kivObject>&, int32_t,
                              const OptString&) {}
// SEAM: kivDiagramm::waveFromObject (object, exclusion, mode, context: no waves yet)
void kivDiagramm::waveFromObject(const std::shared_ptr<kivObject>&, const std::shared_ptr<kivObject>&, int32_t,
                                 const OptString&) {}
// SEAM: kivDiagramm::processCompleted
void kivDiagramm::processCompleted(const std::shared_ptr<kivObject>&, int32_t, const OptString&) {}
// SEAM: kivDiagramm::processRollback
void kivDiagramm::processRollback(const std::shared_ptr<kivObject>&, int32_t, const OptString&) {}
// SEAM: kivDiagramm::checkCompleteStatus (mode, parent context: the status does not change yet)
void kivDiagramm::checkCompleteStatus(int32_t, const OptString&) {}
// SEAM: kivDiagramm::diagrammCompleted
void kivDiagramm::diagrammCompleted(int32_t, const OptString&) {}
// SEAM: kivDiagramm::diagrammFailed
void kivDiagramm::diagrammFailed(int32_t, const OptString&) {}
// SEAM: kivDiagramm::diagrammResume
void kivDiagramm::diagrammResume(int32_t, const OptString&) {}
// SEAM: kivDiagramm::diagrammRollback (mode, parent context)
void kivDiagramm::diagrammRollback(int32_t, const OptString&) {}
// SEAM: kivDiagramm::setDiagrammStart
void kivDiagramm::setDiagrammStart(const OptDate&, int32_t, const OptString&) {}
// SEAM: kivDiagramm::forceSyncPlan (parent context)
void kivDiagramm::forceSyncPlan(const OptString&) {}
