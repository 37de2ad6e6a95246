// Moving objects between a diagram's drawing layers.
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"

// Keeps each object's layer membership as a bit mask and changes it one layer at a time. Excluding
// and including each run their own check first and silently do nothing when it refuses; after a
// change the groups are reset.
bool kivDiagramm::isActiveLayerLink(const kivLink& link) const {
    return static_cast<int64_t>(link.layer()) == activeLayer();
}

bool kivDiagramm::canExcludeObject(const std::shared_ptr<kivObject>& obj, int64_t layer) const {
    if (!obj || !kivLayers_) return false;
    uint64_t bit = layerBit(layer);
    uint64_t mask = obj->layers();
    // With mask 101, bit 010 stops here, while bit 100 goes on to the link check.
    if ((mask & bit) == 0) return false;
    if (mask == bit) return false;  // an object keeps at least one layer
    // A link on this layer, leaving or entering, blocks the removal; otherwise it would stay on a
    // layer its end had left.
    for (const auto* list : {&linksFrom(obj.get()), &linksTo(obj.get())})
        for (const auto& l : *list)
            if (static_cast<int64_t>(l->layer()) == layer) return false;
    return true;
}

void kivDiagramm::excludeObject(const std::shared_ptr<kivObject>& obj, int64_t layer) {
    if (!canExcludeObject(obj, layer)) return;
    obj->removeFromLayer(layer);
    resetGroups();
}

bool kivDiagramm::canIncludeObject(const std::shared_ptr<kivObject>& obj, int64_t layer) {
    if (!obj) return false;
    // Layer 0 is accepted even without a layer list.
    if (layer != 0 && !kivLayers_) return false;
    uint64_t bit = layerBit(layer);
    if ((obj->layers() & bit) != 0) return false;
    // Passes only the new layer's bit, not the object's whole mask.
    return checkNewRect(obj->rect(), obj, nullptr, bit);
}

void kivDiagramm::includeObject(const std::shared_ptr<kivObject>& obj, int64_t layer) {
    if (!canIncludeObject(obj, layer)) return;
    obj->addToLayer(layer);
    resetGroups();
}
