// Walks over the tree, diagram side: the diagram's own part, then every object in order.
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"

void kivDiagramm::hierarchySave() {
    isTransientObject_ = false;
    save();
    for (const auto& o : kivObjects()) o->hierarchySave();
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
    for (const auto& l : kivLinks()) l->clearID();
    for (const auto& o : kivObjects()) o->clearIDFull(full);
    if (kivLayers()) {
        for (const auto& l : *kivLayers()) l->setKivObjectID(0);
    }
}
