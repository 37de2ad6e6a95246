#include "execution/kivQueuesController.h"

// SEAM: kivQueuesController::initWithDelegate (the task-queues panel is not built yet: none)
std::shared_ptr<kivQueuesController> kivQueuesController::initWithDelegate(const std::shared_ptr<kivRootViewController>&) { return nullptr; }
