#include "navigation/kivOptionsController.h"

// SEAM: kivOptionsController::initWithDelegateOpt (the options panel is not built yet: none)
std::shared_ptr<kivOptionsController> kivOptionsController::initWithDelegateOpt(const std::shared_ptr<kivRootViewController>&) { return nullptr; }
