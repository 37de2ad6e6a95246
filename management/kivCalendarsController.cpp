/*
 * Wraps a calendars list that has a stop button but no delegate, so tapping a calendar opens it,
 * in a form sheet preferring 550 by 600.
 */
#include "management/kivCalendarsController.h"

#include "management/kivCalendarsListController.h"

std::shared_ptr<kivCalendarsController> kivCalendarsController::initCalendarsController() {
    auto list = kivCalendarsListController::initWithMode(kivCalendarsListController::kStopButton, {});
    auto nav = std::make_shared<kivCalendarsController>(list);
    nav->setPreferredContentSize({550, 600});
    nav->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FormSheet);
    return nav;
}
