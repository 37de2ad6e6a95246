#pragma once
// The roll-up list in a navigation container, presented modally on the phone.
#include <memory>

#include "navigation/kivRollUpDelegate.h"
#include "platform/ui/controllers/NavigationController.h"

class kivRollUpController;

class kivRollUpNavController : public platform::ui::NavigationController {
public:
    using NavigationController::NavigationController;
    // The container around a new list; nothing without a delegate.
    static std::shared_ptr<kivRollUpNavController> initWithDelegateRoolUp(const std::shared_ptr<kivRollUpDelegate>& delegate);
    std::shared_ptr<kivRollUpDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::weak_ptr<kivRollUpDelegate> kivDelegate_;
};
