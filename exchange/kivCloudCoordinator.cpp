#include "exchange/kivCloudCoordinator.h"

kivCloudCoordinator& kivCloudCoordinator::coordinator() {
    static kivCloudCoordinator made;
    return made;
}
// SEAM: kivCloudCoordinator::syncDiagrams (cloud sync is never active yet)
void kivCloudCoordinator::syncDiagrams() {}
// SEAM: kivCloudCoordinator::pauseFilePresenting
void kivCloudCoordinator::pauseFilePresenting() {}
// SEAM: kivCloudCoordinator::activateFilePresenting
void kivCloudCoordinator::activateFilePresenting() {}
// SEAM: kivCloudCoordinator::diagrammNeedSync (cloud sync is never active yet)
void kivCloudCoordinator::diagrammNeedSync(const std::shared_ptr<kivDiagramm>&) {}
