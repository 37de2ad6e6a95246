// The folder diagrams beneath a diagram (the cloud sync collects a shared folder's diagrams).
#include "core/TreeWalk.h"
#include "core/kivDiagramm.h"

void kivDiagramm::addFolderDiagrammToStep(std::vector<std::shared_ptr<kivDiagramm>>& list, TreeWalk& walk) {
    if (!walk.firstVisit(this)) return;
    for (const auto& o : kivObjects()) {
        if (o->haveDrillDown()) walk.then([o, &list](TreeWalk& w) { o->addFolderDiagrammToStep(list, w); });
    }
}
