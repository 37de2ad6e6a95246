#include "navigation/kivAdvController.h"

// SEAM: kivAdvController::create (the news panel is not built yet: no news to show)
std::shared_ptr<kivAdvController> kivAdvController::create() { return nullptr; }
