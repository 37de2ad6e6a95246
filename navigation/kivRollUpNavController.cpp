/*
 * Wraps a newly made roll-up list in a navigation container and passes the list's preferred size
 * on to the container, whose own size is what its presenter sees.
 */
#include "navigation/kivRollUpNavController.h"

#include "navigation/kivRollUpController.h"

std::shared_ptr<kivRollUpNavController> kivRollUpNavController::initWithDelegateRoolUp(
    const std::shared_ptr<kivRollUpDelegate>& delegate) {
    auto list = kivRollUpController::initWithDelegateRoolUp(delegate);
    if (!list) return nullptr;
    auto nav = std::make_shared<kivRollUpNavController>(list);
    nav->kivDelegate_ = delegate;
    nav->setPreferredContentSize(list->preferredContentSize());
    return nav;
}
