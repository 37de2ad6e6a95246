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

void kivObject::setDrillDown(const std::shared_ptr<kivDiagramm>& d) { drillDown_ = d; }

std::shared_ptr<kivDiagramm> kivObject::drillDown() {
    if (drillDown_) return drillDown_;
    // A record decoded from an archive has only what came with it: its ids name other rows.
    if (isTemporaryID_ || drillDownID() == 0) return nullptr;
    auto d = kivDiagramm::loadByID(drillDownID());
    setDrillDown(d);
    if (!d) {
        drillDownID_ = 0;
        return nullptr;
    }
    // A diagram that names another owner is kept but not adopted.
    if (d->diagrammID() == kivID_) d->setParent(shared_from_this());
    return d;
}

uint64_t kivObject::drillDownID() {
    if (drillDownID_ != 0) return drillDownID_;
    if (drillDown_) drillDownID_ = drillDown_->kivID();
    return drillDownID_;
}

bool kivObject::haveDrillDown() { return drillDown_ != nullptr || drillDownID() != 0; }

// SEAM: kivObject::deleteDrillDown
void kivObject::deleteDrillDown() {}

std::string kivObject::folderName() {
    if (auto d = diagramm_.lock()) return d->folderName();
    return name_.value_or("");
}

std::shared_ptr<kivDiagramm> kivObject::folderDiagramm() {
    if (auto d = diagramm_.lock()) return d->folderDiagramm();
    return nullptr;
}

void kivObject::addFolderDiagrammTo(std::vector<std::shared_ptr<kivDiagramm>>& list) {
    if (haveDrillDown()) {
        if (auto d = drillDown()) d->addFolderDiagrammTo(list);
    }
}

bool kivObject::inMainFolderVersion() {
    if (auto d = diagramm_.lock()) return d->inMainFolderVersion();
    return false;
}
