/*
 * Builds the list screen in kModeDiagramm and wraps it as the root of a navigation container with
 * a preferred size of 400 by 500, giving both the same delegate.
 */
#include "navigation/kivListNavController.h"

#include "navigation/kivListController.h"

std::shared_ptr<kivListNavController> kivListNavController::initListWithDelegate(
    const std::shared_ptr<kivListDelegate>& delegate) {
    return initListWithDelegate(delegate, false);
}

std::shared_ptr<kivListNavController> kivListNavController::initListWithDelegate(
    const std::shared_ptr<kivListDelegate>& delegate, bool /*editing*/) {
    auto list = std::make_shared<kivListController>(delegate, kivListController::kModeDiagramm);
    auto nav = std::make_shared<kivListNavController>(list, delegate);
    nav->setPreferredContentSize({400, 500});
    return nav;
}

kivListNavController::kivListNavController(std::shared_ptr<kivListController> list,
                                           std::weak_ptr<kivListDelegate> delegate)
    : NavigationController(std::move(list)), delegate_(std::move(delegate)) {}

// Looks at the bottom of the stack, so the list is found while other screens are pushed over it.
// Null on an empty stack or when the first controller is of another type.
std::shared_ptr<kivListController> kivListNavController::listController() const {
    return viewControllers().empty() ? nullptr : std::dynamic_pointer_cast<kivListController>(viewControllers().front());
}
