#include "management/kivWorkResourcesController.h"

// SEAM: kivWorkResourcesController::initWorkResourcesController (the work-resources centre is not built yet: none)
std::shared_ptr<kivWorkResourcesController> kivWorkResourcesController::initWorkResourcesController() { return nullptr; }
