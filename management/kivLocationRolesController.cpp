#include "management/kivLocationRolesController.h"

// SEAM: kivLocationRolesController::initWithDelegate (the roles editor is not built yet: none)
std::shared_ptr<kivLocationRolesController> kivLocationRolesController::initWithDelegate(
    const std::shared_ptr<kivLocationRolesControllerDelegate>&) {
    return nullptr;
}
