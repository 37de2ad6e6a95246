// Which object or link lies under a point of the canvas.
#include "core/geometry/PlacementGrid.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"

std::shared_ptr<kivObject> kivDiagramm::objectForPoint(const platform::Point& p) {
    return objectForPoint(p, activeLayer());
}

std::shared_ptr<kivObject> kivDiagramm::objectForPoint(const platform::Point& point, int64_t layer) {
    platform::Point p = point;
    if (layer != activeLayer() && kivLayers_) {
        // Layers other than the active one are drawn shifted by the layer offset per step.
        const double steps = static_cast<double>(activeLayer() - layer);
        p.x += layerOffset().x * steps;
        p.y += layerOffset().y * steps;
    }
    // The earliest in list order among the objects of the point's cell and the groups.
    const PlacementGrid& grid = placementGrid();
    const PlacementGrid::Entry* best = nullptr;
    grid.forEachNear(platform::Rect{p.x, p.y, 0, 0}, [&](const PlacementGrid::Entry& e) {
        if (best && best->order < e.order) return true;
        const kivObject* o = e.object;
        if (o->kivType() != ObjectTypeGroup && o->isInLayer(layer) && o->rect().contains(p)) best = &e;
        return true;
    });
    for (const auto& g : groups_) {
        const PlacementGrid::Entry* e = grid.entry(g.get());
        if (!e) continue;
        if (best && best->order < e->order) break;
        if (g->isInLayer(layer) && g->selectRect().contains(p)) {
            best = e;
            break;
        }
    }
    return best ? best->object->shared_from_this() : nullptr;
}

std::shared_ptr<kivLink> kivDiagramm::linkForPoint(const platform::Point& p) {
    for (const auto& l : kivLinks_)
        if (isActiveLayerLink(*l) && l->touched(p)) return l;
    return nullptr;
}
