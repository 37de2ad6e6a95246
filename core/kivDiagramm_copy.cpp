// Copies of a diagram: a new diagram with copies of its objects, links and layers, the copied
// links joining the copied objects.
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"

std::shared_ptr<kivObject> kivDiagramm::copy() { return copyDiagramm(); }

std::shared_ptr<kivDiagramm> kivDiagramm::copyDiagramm() {
    auto made = std::dynamic_pointer_cast<kivDiagramm>(kivObject::copy());
    if (!made) return nullptr;
    for (const auto& link : kivLinks_) {
        auto c = link->copy();
        c->setDiagramm(made);
        made->kivLinks_.push_back(c);
    }
    for (const auto& o : kivObjects_) {
        auto c = o->copy();
        if (!c) continue;
        made->kivObjects_.push_back(c);
        c->setDiagramm(made);
        for (const auto& link : made->kivLinks_) {
            if (link->from() == o) link->setFrom(c);
            if (link->to() == o) link->setTo(c);
        }
    }
    if (kivLayers_) {
        LayerList layers;
        layers.reserve(kivLayers_->size());
        for (const auto& l : *kivLayers_) {
            auto c = l->copy();
            c->setObject(made);
            layers.push_back(c);
        }
        made->kivLayers_ = std::move(layers);
    }
    made->hierarchyLinkObject(made);
    return made;
}
