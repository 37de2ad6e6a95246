// The object's side of the drill-down tree: its diagram, a diagram's parent, its drill-down.
#include "core/kivDiagramm.h"
#include "core/kivObject.h"

// SEAM: kivObject::diagramm (lazy load by id through kivDiagramm::loadByID)
std::shared_ptr<kivDiagramm> kivObject::diagramm() {
    if (auto d = diagramm_.lock()) return d;
    if (diagrammID_ == 0) return nullptr;
    auto d = kivDiagramm::loadByID(diagrammID_);
    if (d) diagramm_ = d;
    return d;
}

// SEAM: kivObject::parent
std::shared_ptr<kivObject> kivObject::parent() {
    if (kivType_ != 1) return nullptr;
    if (auto p = parent_.lock()) return p;
    if (diagrammID_ == 0) return nullptr;
    auto p = objectByID(diagrammID_);
    parent_ = p;
    return p;
}

// SEAM: kivObject::setDrillDown
void kivObject::setDrillDown(const std::shared_ptr<kivDiagramm>& d) { drillDown_ = d; }

// SEAM: kivObject::haveDrillDown
bool kivObject::haveDrillDown() { return drillDown_ != nullptr || drillDownID() != 0; }

// SEAM: kivObject::deleteDrillDown
void kivObject::deleteDrillDown() {}
