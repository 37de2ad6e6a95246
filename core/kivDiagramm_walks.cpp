// Walks over the tree, diagram side: the diagram's own part, then every object in order.
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivLocation.h"
#include "core/kivMaterialResource.h"
#include "core/kivWorkResource.h"
#include "scheduling/calendars/kivCalendar.h"

void kivDiagramm::hierarchySave() {
    isTransientObject_ = false;
    save();
    for (const auto& o : kivObjects()) o->hierarchySave();
    // Links between objects that only now got their rows (a transient tree) are written now;
    // a link already stored writes nothing.
    for (const auto& l : kivLinks()) l->save();
}

void kivDiagramm::hierarchySetFlag(uint64_t flags) {
    kivObject::hierarchySetFlag(flags);
    for (const auto& o : kivObjects()) o->hierarchySetFlag(flags);
}

std::shared_ptr<kivObject> kivDiagramm::hierarchyFindObject(uint64_t id) {
    if (id == 0) return nullptr;
    if (kivID_ == id) return shared_from_this();
    for (const auto& o : kivObjects()) {
        if (auto found = o->hierarchyFindObject(id)) return found;
    }
    return nullptr;
}

std::shared_ptr<kivObject> kivDiagramm::hierarchyFindCopy(const std::shared_ptr<kivObject>& source) {
    if (!source) return nullptr;
    if (sourceObject() == source) return shared_from_this();
    for (const auto& o : kivObjects()) {
        if (auto found = o->hierarchyFindCopy(source)) return found;
    }
    return nullptr;
}

void kivDiagramm::hierarchyLinkObject(const std::shared_ptr<kivObject>& root) {
    for (const auto& o : kivObjects()) o->hierarchyLinkObject(root);
}

void kivDiagramm::clearIDFull(bool full) {
    kivObject::clearIDFull(full);
    // A reset link must insert a row of its own too: the end ids alone would leave its row id,
    // and its next save would move the original row.
    for (const auto& l : kivLinks()) {
        l->clearID();
        l->setKivID(0);
        l->setIsNeedSave(true);
    }
    for (const auto& o : kivObjects()) o->clearIDFull(full);
    if (kivLayers()) {
        for (const auto& l : *kivLayers()) l->setKivObjectID(0);
    }
}

void kivDiagramm::hierarchyReassign() {
    for (const auto& o : kivObjects()) {
        if (o->kivType() == ObjectTypeGroup) o->hierarchyReassign();
    }
    for (const auto& o : kivObjects()) {
        if (o->kivType() != ObjectTypeGroup) o->hierarchyReassign();
    }
}

void kivDiagramm::hierarchyReplaceIDs(int32_t kind, const RegistryIDMap& map) {
    for (const auto& o : kivObjects()) o->hierarchyReplaceIDs(kind, map);
}

RecordSet<kivCalendar> kivDiagramm::usedCalendars(RecordSet<kivCalendar> set) {
    for (const auto& o : kivObjects()) set = o->usedCalendars(std::move(set));
    return set;
}

RecordSet<kivWorkResource> kivDiagramm::usedWorkResources(RecordSet<kivWorkResource> set) {
    for (const auto& o : kivObjects()) set = o->usedWorkResources(std::move(set));
    return set;
}

RecordSet<kivMaterialResource> kivDiagramm::usedMaterialResources(RecordSet<kivMaterialResource> set) {
    // Through the whole tree, as calendars, resources and locations are collected.
    for (const auto& o : kivObjects()) set = o->usedMaterialResources(std::move(set));
    return set;
}

RecordSet<kivLocation> kivDiagramm::usedLocations(RecordSet<kivLocation> set) {
    for (const auto& o : kivObjects()) set = o->usedLocations(std::move(set));
    return set;
}

RecordSet<kivMaterialResource> kivDiagramm::usedMaterialResources() {
    RecordSet<kivMaterialResource> set;
    for (const auto& o : kivObjects()) set = o->addOwnMaterialResources(std::move(set));
    return set;
}
