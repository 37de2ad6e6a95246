#include "management/kivMaterialResourcesController.h"

// SEAM: kivMaterialResourcesController::initMaterialResourcesController (the material-resources centre is not built yet: none)
std::shared_ptr<kivMaterialResourcesController> kivMaterialResourcesController::initMaterialResourcesController() { return nullptr; }
