#include "management/kivWorkResourcesListController.h"

// SEAM: kivWorkResourcesListController::initWithMode (the work-resource list is not built yet: none)
std::shared_ptr<kivWorkResourcesListController> kivWorkResourcesListController::initWithMode(
    int32_t, const std::shared_ptr<kivWorkResourceSelectionDelegate>&) {
    return nullptr;
}
