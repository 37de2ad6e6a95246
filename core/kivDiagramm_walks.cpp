// Walks over the tree, diagram side: the diagram's own part, then every object in order.
// Steps run on a TreeWalk (see core/TreeWalk.h); each object's step is scheduled in list order.
#include "core/TreeWalk.h"
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivLocation.h"
#include "core/kivMaterialResource.h"
#include "core/kivWorkResource.h"
#include "platform/foundation/runtime/CutShort.h"

void kivDiagramm::hierarchySaveStep(TreeWalk& walk) {
    if (!walk.firstVisit(this)) return;
    isTransientObject_ = false;
    save();
    for (const auto& o : kivObjects()) walk.then([o](TreeWalk& w) { o->hierarchySaveStep(w); });
    // Links between objects that only now got their rows (a transient tree) are written now;
    // a link already stored writes nothing.
    walk.then([self = shared_from_this()](TreeWalk&) {
        for (const auto& l : std::static_pointer_cast<kivDiagramm>(self)->kivLinks()) {
            if (cutshort::isCut()) break;
            l->save();
        }
    });
}

void kivDiagramm::hierarchySetFlagStep(uint64_t flags, TreeWalk& walk) {
    if (!walk.firstVisit(this)) return;
    kivObject::hierarchySetFlagStep(flags, walk);
    for (const auto& o : kivObjects()) walk.then([o, flags](TreeWalk& w) { o->hierarchySetFlagStep(flags, w); });
}

void kivDiagramm::hierarchyFindObjectStep(uint64_t id, std::shared_ptr<kivObject>& found, TreeWalk& walk) {
    if (!walk.firstVisit(this)) return;
    if (id == 0) return;
    if (kivID_ == id) {
        found = shared_from_this();
        walk.stop();
        return;
    }
    for (const auto& o : kivObjects()) {
        walk.then([o, id, &found](TreeWalk& w) { o->hierarchyFindObjectStep(id, found, w); });
    }
}

void kivDiagramm::hierarchyFindCopyStep(const std::shared_ptr<kivObject>& source, std::shared_ptr<kivObject>& found,
                                        TreeWalk& walk) {
    if (!walk.firstVisit(this)) return;
    if (!source) return;
    if (sourceObject() == source) {
        found = shared_from_this();
        walk.stop();
        return;
    }
    for (const auto& o : kivObjects()) {
        walk.then([o, &source, &found](TreeWalk& w) { o->hierarchyFindCopyStep(source, found, w); });
    }
}

void kivDiagramm::hierarchyLinkObjectStep(const std::shared_ptr<kivObject>& root, TreeWalk& walk) {
    if (!walk.firstVisit(this)) return;
    for (const auto& o : kivObjects()) {
        // A proxy looks through the whole tree for its master: one that a damaged archive's
        // lists name many times is linked once.
        if (o->kivType() == ObjectTypeProxy && !walk.firstVisit(o.get())) continue;
        walk.then([o, &root](TreeWalk& w) { o->hierarchyLinkObjectStep(root, w); });
    }
}

void kivDiagramm::clearIDFullStep(bool full, TreeWalk& walk) {
    if (!walk.firstVisit(this)) return;
    kivObject::clearIDFullStep(full, walk);
    walk.then([self = std::static_pointer_cast<kivDiagramm>(shared_from_this()), full](TreeWalk& w) {
        // A reset link must insert a row of its own too: the end ids alone would leave its row
        // id, and its next save would move the original row.
        for (const auto& l : self->kivLinks()) {
            if (cutshort::isCut()) break;
            l->clearID();
            l->setKivID(0);
            l->setIsNeedSave(true);
        }
        for (const auto& o : self->kivObjects()) w.then([o, full](TreeWalk& inner) { o->clearIDFullStep(full, inner); });
        w.then([self](TreeWalk&) {
            if (self->kivLayers()) {
                for (const auto& l : *self->kivLayers()) l->setKivObjectID(0);
            }
        });
    });
}

void kivDiagramm::hierarchyReassignStep(TreeWalk& walk) {
    if (!walk.firstVisit(this)) return;
    for (const auto& o : kivObjects()) {
        if (o->kivType() == ObjectTypeGroup) walk.then([o](TreeWalk& w) { o->hierarchyReassignStep(w); });
    }
    for (const auto& o : kivObjects()) {
        if (o->kivType() != ObjectTypeGroup) walk.then([o](TreeWalk& w) { o->hierarchyReassignStep(w); });
    }
}

void kivDiagramm::hierarchyReplaceIDsStep(int32_t kind, const RegistryIDMap& map, TreeWalk& walk) {
    if (!walk.firstVisit(this)) return;
    for (const auto& o : kivObjects()) {
        walk.then([o, kind, &map](TreeWalk& w) { o->hierarchyReplaceIDsStep(kind, map, w); });
    }
}

void kivDiagramm::usedCalendarsStep(RecordSet<kivCalendar>& set, TreeWalk& walk) {
    if (!walk.firstVisit(this)) return;
    for (const auto& o : kivObjects()) walk.then([o, &set](TreeWalk& w) { o->usedCalendarsStep(set, w); });
}

void kivDiagramm::usedWorkResourcesStep(RecordSet<kivWorkResource>& set, TreeWalk& walk) {
    if (!walk.firstVisit(this)) return;
    for (const auto& o : kivObjects()) walk.then([o, &set](TreeWalk& w) { o->usedWorkResourcesStep(set, w); });
}

void kivDiagramm::usedMaterialResourcesStep(RecordSet<kivMaterialResource>& set, TreeWalk& walk) {
    if (!walk.firstVisit(this)) return;
    // Through the whole tree, as calendars, resources and locations are collected.
    for (const auto& o : kivObjects()) walk.then([o, &set](TreeWalk& w) { o->usedMaterialResourcesStep(set, w); });
}

void kivDiagramm::usedLocationsStep(RecordSet<kivLocation>& set, TreeWalk& walk) {
    if (!walk.firstVisit(this)) return;
    for (const auto& o : kivObjects()) walk.then([o, &set](TreeWalk& w) { o->usedLocationsStep(set, w); });
}

RecordSet<kivMaterialResource> kivDiagramm::usedMaterialResources() {
    RecordSet<kivMaterialResource> set;
    for (const auto& o : kivObjects()) set = o->addOwnMaterialResources(std::move(set));
    return set;
}
