/*
 * Builds the work-resources screen by wrapping a list in kStopButton mode in a form-sheet
 * controller with a preferred size of 550 by 600.
 */
#include "management/kivWorkResourcesController.h"

#include "management/kivWorkResourcesListController.h"

std::shared_ptr<kivWorkResourcesController> kivWorkResourcesController::initWorkResourcesController() {
    auto list = kivWorkResourcesListController::initWithMode(kivWorkResourcesListController::kStopButton, nullptr);
    auto nav = std::make_shared<kivWorkResourcesController>(list);
    nav->setPreferredContentSize({550, 600});
    nav->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FormSheet);
    return nav;
}
