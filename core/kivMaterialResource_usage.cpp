// Removing a material from the objects that use it.
#include "core/RegistrySupport.h"
#include "core/kivMaterialResource.h"

// SEAM: kivObject::removeMaterialUsage (objects hold no material usages yet)
void kivMaterialResource::deleteMtResourceUsage(uint64_t id) {
    if (id == 0) return;
    registry::saveCachedDiagrams();
    if (!objectPathListForResource(id)) return;
    registry::updateDiagrammView();
}
