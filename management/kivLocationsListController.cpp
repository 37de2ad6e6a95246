#include "management/kivLocationsListController.h"

// SEAM: kivLocationsListController::initWithMode (the location list is not built yet: none)
std::shared_ptr<kivLocationsListController> kivLocationsListController::initWithMode(
    int32_t, const std::shared_ptr<kivLocationsSelectionDelegate>&) {
    return nullptr;
}
