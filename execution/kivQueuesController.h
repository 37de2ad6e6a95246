#pragma once
// The task-queues panel.
#include <memory>

#include "platform/ui/controllers/ViewController.h"

class kivRootViewController;

class kivQueuesController : public platform::ui::ViewController {
public:
    // The screen, or none while it cannot be made.
    static std::shared_ptr<kivQueuesController> initWithDelegate(const std::shared_ptr<kivRootViewController>& delegate);
};
