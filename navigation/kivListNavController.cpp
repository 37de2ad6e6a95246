#include "navigation/kivListNavController.h"

// SEAM: kivListNavController::initListWithDelegate (the outline list is not built yet: none)
std::shared_ptr<kivListNavController> kivListNavController::initListWithDelegate(const std::shared_ptr<kivRootViewController>&) { return nullptr; }
