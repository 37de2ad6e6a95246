#pragma once
// The material-resources centre.
#include <memory>

#include "platform/ui/controllers/ViewController.h"

class kivMaterialResourcesController : public platform::ui::ViewController {
public:
    // The screen, or none while it cannot be made.
    static std::shared_ptr<kivMaterialResourcesController> initMaterialResourcesController();
};
