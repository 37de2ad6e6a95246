#pragma once
// The chain of parent diagrams in a navigation container, presented on the phone.
#include <memory>

#include "platform/ui/controllers/ViewController.h"

class kivRootViewController;

class kivRollUpNavController : public platform::ui::ViewController {
public:
    // The screen, or none while it cannot be made.
    static std::shared_ptr<kivRollUpNavController> initWithDelegateRoolUp(const std::shared_ptr<kivRootViewController>& delegate);
};
