#include "management/kivMaterialResourceController.h"

// SEAM: kivMaterialResourceController::initWithMaterialResource (the material-resource card is not built yet: none)
std::shared_ptr<kivMaterialResourceController> kivMaterialResourceController::initWithMaterialResource(
    const std::shared_ptr<kivMaterialResource>&, bool) {
    return nullptr;
}
