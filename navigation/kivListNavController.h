#pragma once
// The outline list of the diagrams, in its navigation container.
#include <memory>

#include "platform/ui/controllers/ViewController.h"

class kivRootViewController;

class kivListNavController : public platform::ui::ViewController {
public:
    // The screen, or none while it cannot be made.
    static std::shared_ptr<kivListNavController> initListWithDelegate(const std::shared_ptr<kivRootViewController>& delegate);
};
