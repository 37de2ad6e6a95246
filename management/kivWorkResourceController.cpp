#include "management/kivWorkResourceController.h"

// SEAM: kivWorkResourceController::initWithWorkResource (the work-resource card is not built yet: none)
std::shared_ptr<kivWorkResourceController> kivWorkResourceController::initWithWorkResource(
    const std::shared_ptr<kivWorkResource>&, bool) {
    return nullptr;
}
