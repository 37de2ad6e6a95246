#include "navigation/kivNewProjectController.h"

// SEAM: kivNewProjectController::initWithDelegate (the new-project wizard is not built yet: none)
std::shared_ptr<kivNewProjectController> kivNewProjectController::initWithDelegate(const std::shared_ptr<kivRootViewController>&) { return nullptr; }
