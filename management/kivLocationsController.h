#pragma once
// The locations centre.
#include <memory>

#include "platform/ui/controllers/ViewController.h"

class kivLocationsController : public platform::ui::ViewController {
public:
    // The screen, or none while it cannot be made.
    static std::shared_ptr<kivLocationsController> initLocationsController();
};
