// Removing a material from the objects that use it. The cached diagrams are saved first, so
// that the object-link table holds every current usage.
#include "core/RegistrySupport.h"
#include "core/kivDiagramm.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"

void kivMaterialResource::deleteMtResourceUsage(uint64_t id) {
    if (id == 0) return;
    registry::saveCachedDiagrams();
    auto paths = objectPathListForResource(id);
    if (!paths) return;
    for (const auto& [diagramID, objectID] : *paths) {
        auto d = kivDiagramm::loadByID(diagramID);
        if (!d) continue;
        auto o = d->objectByID(objectID);
        if (!o || !o->materialUsagesDirect()) continue;
        kivObject::MaterialUsageList found;
        for (const auto& u : *o->materialUsagesDirect()) {
            if (u->resourceID() == id) found.push_back(u);
        }
        for (const auto& u : found) o->removeMaterialUsage(u);
    }
    registry::updateDiagrammView();
}
