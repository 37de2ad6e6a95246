// Taking a location off the objects that are allocated to it. The cached diagrams are saved
// first, so that the object-link table holds every current allocation.
#include "core/RegistrySupport.h"
#include "core/kivAllocation.h"
#include "core/kivDiagramm.h"
#include "core/kivLocation.h"

void kivLocation::deleteLocationUsage(uint64_t id) {
    if (id == 0) return;
    registry::saveCachedDiagrams();
    auto paths = objectPathListForLocation(id);
    if (!paths) return;
    for (const auto& [diagramID, objectID] : *paths) {
        auto d = kivDiagramm::loadByID(diagramID);
        if (!d) continue;
        auto o = d->objectByID(objectID);
        if (!o) continue;
        // Only the object's own allocation; one passed on by a group stays with the group.
        auto a = o->allocation();
        if (a && a->object() == o && a->locationID() == id) o->setAllocation(nullptr);
        auto dest = o->destinationAllocation();
        if (dest && dest->locationID() == id) o->setDestinationAllocation(nullptr);
    }
    registry::updateDiagrammView();
}
