/*
 * Presents the new-project form as the root of a navigation container, shown as a form sheet with
 * a preferred size of 550 by 550. The form and the container get the same host.
 */
#include "navigation/kivNewProjectController.h"

#include "navigation/kivNewProjectRootController.h"

std::shared_ptr<kivNewProjectController> kivNewProjectController::initWithDelegate(
    const std::shared_ptr<RootScreen>& delegate) {
    auto wizard = std::make_shared<kivNewProjectController>(kivNewProjectRootController::initWithDelegate(delegate));
    wizard->kivDelegate_ = delegate;
    wizard->setPreferredContentSize({550, 550});
    wizard->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FormSheet);
    return wizard;
}

// Null when the stack is empty.
std::shared_ptr<kivNewProjectRootController> kivNewProjectController::form() const {
    return viewControllers().empty() ? nullptr
                                     : std::dynamic_pointer_cast<kivNewProjectRootController>(viewControllers().front());
}
