#include "management/kivLocationsController.h"

// SEAM: kivLocationsController::initLocationsController (the locations centre is not built yet: none)
std::shared_ptr<kivLocationsController> kivLocationsController::initLocationsController() { return nullptr; }
