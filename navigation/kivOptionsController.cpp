/*
 * Creates the options panel around a new options menu, giving both the same main screen, and sets
 * its size and form sheet style. Without a main screen no panel is made and the result is null.
 */
#include "navigation/kivOptionsController.h"

#include "navigation/kivOptionsRootController.h"
#include "platform/graphics/Color.h"

std::shared_ptr<kivOptionsController> kivOptionsController::initWithDelegateOpt(
    const std::shared_ptr<RootScreen>& delegate) {
    if (!delegate) return nullptr;
    auto panel = std::make_shared<kivOptionsController>(kivOptionsRootController::initWithDelegate(delegate));
    panel->kivDelegate_ = delegate;
    return panel;
}

kivOptionsController::kivOptionsController(std::shared_ptr<platform::ui::ViewController> root)
    : NavigationController(std::move(root)) {
    setPreferredContentSize(kPanelSize);
    setModalPresentationStyle(platform::ui::ModalPresentationStyle::FormSheet);
}
