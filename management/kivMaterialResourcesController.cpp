/*
 * Builds the list first and wraps it as the root of a new navigation container, whose preferred
 * size of 550 by 600 goes with the form-sheet presentation.
 */
#include "management/kivMaterialResourcesController.h"

#include "management/kivMaterialResourcesListController.h"

std::shared_ptr<kivMaterialResourcesController> kivMaterialResourcesController::initMaterialResourcesController() {
    auto list = kivMaterialResourcesListController::initWithMode(kivMaterialResourcesListController::kStopButton, nullptr);
    auto nav = std::make_shared<kivMaterialResourcesController>(list);
    nav->setPreferredContentSize({550, 600});
    nav->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FormSheet);
    return nav;
}
