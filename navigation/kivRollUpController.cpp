#include "navigation/kivRollUpController.h"

// SEAM: kivRollUpController::initWithDelegateRoolUp (the roll-up list is not built yet: none)
std::shared_ptr<kivRollUpController> kivRollUpController::initWithDelegateRoolUp(const std::shared_ptr<kivRootViewController>&) { return nullptr; }
