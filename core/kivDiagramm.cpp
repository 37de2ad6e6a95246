#include "core/kivDiagramm.h"

void kivDiagramm::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = 1;
    isStartDateFixed_ = true;  // plan runs follow real runs
    // Two-phase creation: the cache needs the shared owner, which exists once init runs.
    addDiagrammToCache(std::static_pointer_cast<kivDiagramm>(shared_from_this()));
}
