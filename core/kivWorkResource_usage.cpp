// What a work resource does to the objects that use it: removing its assignments, telling
// them of a new working time, passing on a new colour. Each first saves the cached diagrams,
// so that the object-link table holds every current assignment.
#include "core/RegistrySupport.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivWorkResource.h"

namespace {

// The stored objects that a path list names; paths whose diagram or object is gone are
// skipped.
template <class Fn>
void forEachObject(const kivWorkResource::PathSet& paths, Fn fn) {
    for (const auto& [diagramID, objectID] : paths) {
        auto d = kivDiagramm::loadByID(diagramID);
        if (!d) continue;
        auto o = d->objectByID(objectID);
        if (o) fn(o);
    }
}

}  // namespace

void kivWorkResource::deleteWorkResourceUsage(uint64_t id) {
    if (id == 0) return;
    registry::saveCachedDiagrams();
    auto paths = objectPathListForResource(id);
    if (!paths) return;
    forEachObject(*paths, [id](const std::shared_ptr<kivObject>& o) {
        if (!o->assignments()) return;
        kivObject::AssignmentList found;
        for (const auto& a : *o->assignments()) {
            if (a->resourceID() == id) found.push_back(a);
        }
        for (const auto& a : found) o->removeAssignment(a);
        if (!found.empty()) o->validateObject();
    });
    registry::updateDiagrammView();
}

void kivWorkResource::updateObjects() {
    if (kivID_ == 0 || !isNeedUpdate_) return;
    registry::saveCachedDiagrams();
    auto paths = objectPathListForResource(kivID_);
    if (!paths) return;
    forEachObject(*paths, [](const std::shared_ptr<kivObject>& o) { o->resetActualCalendar(); });
    isNeedUpdate_ = false;
    registry::updateDiagrammView();
}

void kivWorkResource::colorChanged() {
    setIsNeedSave(true);
    registry::saveCachedDiagrams();
    auto paths = objectPathListForResource(kivID_);
    if (!paths) return;
    // A group mixes its colour from the colours of its assigned resources.
    forEachObject(*paths, [](const std::shared_ptr<kivObject>& o) {
        if (o->kivType() == ObjectTypeGroup) o->colorChanged();
    });
    registry::updateDiagrammView();
}
