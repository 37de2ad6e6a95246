#include "navigation/kivUnitsController.h"

// SEAM: kivUnitsController::initWithDelegate (the units picker is not built yet: none)
std::shared_ptr<kivUnitsController> kivUnitsController::initWithDelegate(const std::shared_ptr<kivUnitsDelegate>&) {
    return nullptr;
}
