/*
 * Creates the locations list in its kStopButton mode without a selection delegate, wraps it in
 * this controller and presents it as a 550 × 600 form sheet.
 */
#include "management/kivLocationsController.h"

#include "management/kivLocationsListController.h"

std::shared_ptr<kivLocationsController> kivLocationsController::initLocationsController() {
    auto list = kivLocationsListController::initWithMode(kivLocationsListController::kStopButton, nullptr);
    auto nav = std::make_shared<kivLocationsController>(list);
    nav->setPreferredContentSize({550, 600});
    nav->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FormSheet);
    return nav;
}
