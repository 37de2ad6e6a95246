#include "exchange/kivFilesController.h"

// SEAM: kivFilesController::initWithDelegate (the document-file screen is not built yet: none)
std::shared_ptr<kivFilesController> kivFilesController::initWithDelegate(const std::shared_ptr<kivRootViewController>&,
                                                                         bool) {
    return nullptr;
}
