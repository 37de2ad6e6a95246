// Copies of a diagram: a new diagram with copies of its objects, links and layers, the copied
// links joining the copied objects.
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"

#include <unordered_map>

std::shared_ptr<kivObject> kivDiagramm::copy() { return copyDiagramm(); }

std::shared_ptr<kivDiagramm> kivDiagramm::copyDiagramm() {
    auto made = std::dynamic_pointer_cast<kivDiagramm>(kivObject::copy());
    if (!made) return nullptr;
    for (const auto& link : kivLinks_) {
        auto c = link->copy();
        c->setDiagramm(made);
        made->appendLink(c);
    }
    // Each original object to its copy; the copied links then take the copies as their ends.
    std::unordered_map<const kivObject*, std::shared_ptr<kivObject>> copies;
    copies.reserve(kivObjects_.size());
    for (const auto& o : kivObjects_) {
        auto c = o->copy();
        if (!c) continue;
        made->appendMember(c);
        c->setDiagramm(made);
        copies.emplace(o.get(), c);
    }
    const LinkList links = made->kivLinks_;
    for (const auto& link : links) {
        auto from = copies.find(link->from().get());
        if (from != copies.end()) link->setFrom(from->second);
        auto to = copies.find(link->to().get());
        if (to != copies.end()) link->setTo(to->second);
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
