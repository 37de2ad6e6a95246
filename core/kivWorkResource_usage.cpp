// What a work resource does to the objects that use it: removing its assignments, telling
// them of a new working time, passing on a new colour.
#include "core/RegistrySupport.h"
#include "core/kivWorkResource.h"

// SEAM: kivObject::removeAssignment (objects hold no assignments yet: nothing to remove)
void kivWorkResource::deleteWorkResourceUsage(uint64_t id) {
    if (id == 0) return;
    registry::saveCachedDiagrams();
    if (!objectPathListForResource(id)) return;
    registry::updateDiagrammView();
}

// SEAM: kivObject::resetActualCalendar (objects hold no assignments yet: nothing to reset)
void kivWorkResource::updateObjects() {
    if (kivID_ == 0 || !isNeedUpdate_) return;
    registry::saveCachedDiagrams();
    if (!objectPathListForResource(kivID_)) return;
    isNeedUpdate_ = false;
    registry::updateDiagrammView();
}

// SEAM: kivObject::colorChanged of groups (objects hold no assignments yet)
void kivWorkResource::colorChanged() {
    setIsNeedSave(true);
    registry::saveCachedDiagrams();
    if (!objectPathListForResource(kivID_)) return;
    registry::updateDiagrammView();
}
