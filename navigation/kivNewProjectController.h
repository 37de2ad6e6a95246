#pragma once
// The new-project wizard.
#include <memory>

#include "platform/ui/controllers/ViewController.h"

class kivRootViewController;

class kivNewProjectController : public platform::ui::ViewController {
public:
    // The screen, or none while it cannot be made.
    static std::shared_ptr<kivNewProjectController> initWithDelegate(const std::shared_ptr<kivRootViewController>& delegate);
};
