#pragma once
// The news panel, shown once per version; when it closes it may offer a fresh user guide.
#include <memory>

#include "platform/ui/controllers/ViewController.h"

class kivAdvController : public platform::ui::ViewController {
public:
    // The panel for the running version; nothing when there is no news to show.
    static std::shared_ptr<kivAdvController> create();
};
