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
// SEAM: kivCloudCoordinator::status (cloud sharing never runs yet)
int32_t kivCloudCoordinator::status() const { return 0; }
// SEAM: kivCloudCoordinator::cloudStatus
int32_t kivCloudCoordinator::cloudStatus() { return 0; }
// SEAM: kivCloudCoordinator::removeFromCloud
void kivCloudCoordinator::removeFromCloud(const std::shared_ptr<kivDiagramm>&) {}
