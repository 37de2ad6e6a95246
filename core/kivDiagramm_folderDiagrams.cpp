// The folder diagrams beneath a diagram (the cloud sync collects a shared folder's diagrams).
#include "core/kivDiagramm.h"

void kivDiagramm::addFolderDiagrammTo(std::vector<std::shared_ptr<kivDiagramm>>& list) {
    for (const auto& o : kivObjects()) {
        if (o->haveDrillDown()) o->addFolderDiagrammTo(list);
    }
}
