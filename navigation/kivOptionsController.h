#pragma once
// The options panel of a main screen.
#include <memory>

#include "platform/ui/controllers/ViewController.h"

class kivRootViewController;

class kivOptionsController : public platform::ui::ViewController {
public:
    // The screen, or none while it cannot be made.
    static std::shared_ptr<kivOptionsController> initWithDelegateOpt(const std::shared_ptr<kivRootViewController>& delegate);
};
