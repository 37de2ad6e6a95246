#pragma once
// The chain of parent diagrams, shown in a popover on the tablet.
#include <memory>

#include "platform/ui/controllers/ViewController.h"

class kivRootViewController;

class kivRollUpController : public platform::ui::ViewController {
public:
    // The screen, or none while it cannot be made.
    static std::shared_ptr<kivRollUpController> initWithDelegateRoolUp(const std::shared_ptr<kivRootViewController>& delegate);
};
