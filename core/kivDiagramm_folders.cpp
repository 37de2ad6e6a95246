// The folder questions of a diagram that the folder model needs: the folder diagrams beneath
// it and its sharing mode.
#include "core/kivDiagramm.h"
#include "exchange/kivCloudCoordinator.h"
#include "objects/kivFolder.h"

void kivDiagramm::addFolderDiagrammTo(std::vector<std::shared_ptr<kivDiagramm>>& list) {
    for (const auto& o : kivObjects()) {
        if (o->haveDrillDown()) o->addFolderDiagrammTo(list);
    }
}

int32_t kivDiagramm::syncMode() {
    if (kivID_ == 1) {
        const int32_t status = kivCloudCoordinator::cloudStatus();
        return (status == 1 || status == 3) ? 1 : 0;
    }
    if (auto folder = std::dynamic_pointer_cast<kivFolder>(parent())) return folder->syncMode();
    return 0;
}
