/*
 * Builds the insert sheet as root of a navigation stack and finds it again there.
 */
#include "canvas/editing/kivInsertController.h"

#include "canvas/editing/kivInsertRootController.h"

// The base is initialised first, so the sheet copies the delegate before the move empties it.
kivInsertController::kivInsertController(std::weak_ptr<kivInsertDelegate> delegate, const std::string& text)
    : NavigationController(std::make_shared<kivInsertRootController>(delegate, text)), kivDelegate_(std::move(delegate)) {}

std::shared_ptr<kivInsertRootController> kivInsertController::sheet() const {
    return viewControllers().empty() ? nullptr : std::dynamic_pointer_cast<kivInsertRootController>(viewControllers().front());
}
