// Taking a location off the objects that are allocated to it.
#include "core/RegistrySupport.h"
#include "core/kivLocation.h"

// SEAM: kivObject::setAllocation (objects hold no allocations yet)
void kivLocation::deleteLocationUsage(uint64_t id) {
    if (id == 0) return;
    registry::saveCachedDiagrams();
    if (!objectPathListForLocation(id)) return;
    registry::updateDiagrammView();
}
