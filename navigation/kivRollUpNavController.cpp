#include "navigation/kivRollUpNavController.h"

// SEAM: kivRollUpNavController::initWithDelegateRoolUp (the roll-up list is not built yet: none)
std::shared_ptr<kivRollUpNavController> kivRollUpNavController::initWithDelegateRoolUp(const std::shared_ptr<kivRootViewController>&) { return nullptr; }
