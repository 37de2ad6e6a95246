/*
 * Makes the file list the bottom screen of a navigation stack and looks it up there on request, so
 * no second pointer to it is kept.
 */
#include "exchange/kivFilesController.h"

#include "exchange/kivOptionsFilesController.h"

namespace filescontroller {
const platform::Size kContentSize{550, 550};
}  // namespace filescontroller

// The base is built first and gets a copy of the delegate, which is moved into the member only
// afterwards.
kivFilesController::kivFilesController(std::weak_ptr<RootScreen> delegate, bool showLast)
    : NavigationController(std::make_shared<kivOptionsFilesController>(delegate, showLast)),
      kivDelegate_(std::move(delegate)) {
    setPreferredContentSize(filescontroller::kContentSize);
    setModalPresentationStyle(platform::ui::ModalPresentationStyle::FormSheet);
}

std::shared_ptr<kivFilesController> kivFilesController::initWithDelegate(const std::shared_ptr<RootScreen>& delegate,
                                                                         bool showLast) {
    return std::make_shared<kivFilesController>(delegate, showLast);
}

// Null when the stack is empty or its first screen is of another type.
kivOptionsFilesController* kivFilesController::list() const {
    const auto& stack = viewControllers();
    return stack.empty() ? nullptr : dynamic_cast<kivOptionsFilesController*>(stack.front().get());
}
