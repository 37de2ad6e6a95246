#pragma once
// The work-resources centre.
#include <memory>

#include "platform/ui/controllers/ViewController.h"

class kivWorkResourcesController : public platform::ui::ViewController {
public:
    // The screen, or none while it cannot be made.
    static std::shared_ptr<kivWorkResourcesController> initWorkResourcesController();
};
