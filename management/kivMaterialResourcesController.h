#pragma once
// The material-resources centre: a navigation container over the managing work-resources list.
#include <memory>

#include "platform/ui/controllers/NavigationController.h"

class kivMaterialResourcesController : public platform::ui::NavigationController {
public:
    using NavigationController::NavigationController;
    // The container with the list in mode 16 (a Stop button, no delegate), shown as a form sheet.
    static std::shared_ptr<kivMaterialResourcesController> initMaterialResourcesController();
};
