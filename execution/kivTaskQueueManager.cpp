#include "execution/kivTaskQueueManager.h"

#include "platform/foundation/archives/UserDefaults.h"

namespace {
constexpr const char* kTaskQueueWR = "zendrak.Plenvio:task_queue_wr";
constexpr const char* kTaskDiagramMode = "zendrak.Plenvio:task_diagram_mode";
}  // namespace

// SEAM: kivTaskQueueManager::saveState (the manager is never made yet: both values are 0)
void kivTaskQueueManager::saveState() {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger(0, kTaskQueueWR);
    defaults.setInteger(0, kTaskDiagramMode);
}

// SEAM: kivTaskQueueManager::queueManager (the manager's queues are not built yet)
kivTaskQueueManager& kivTaskQueueManager::queueManager() {
    static kivTaskQueueManager made;
    return made;
}
// SEAM: kivTaskQueueManager::addFolderDiagramm
void kivTaskQueueManager::addFolderDiagramm(const std::shared_ptr<kivDiagramm>&) {}
// SEAM: kivTaskQueueManager::removeFolderDiagramm
void kivTaskQueueManager::removeFolderDiagramm(const std::shared_ptr<kivDiagramm>&) {}
// SEAM: kivTaskQueueManager::addDiagramm
void kivTaskQueueManager::addDiagramm(const std::shared_ptr<kivDiagramm>&, bool) {}
