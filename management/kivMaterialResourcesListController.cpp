#include "management/kivMaterialResourcesListController.h"

// SEAM: kivMaterialResourcesListController::initWithMode (the material-resource list is not built yet: none)
std::shared_ptr<kivMaterialResourcesListController> kivMaterialResourcesListController::initWithMode(
    int32_t, const std::shared_ptr<kivMaterialResourcesSelectionDelegate>&) {
    return nullptr;
}
