#pragma once
// The list of work resources, pushed by screens that let the user pick one (mode 5, select).
#include <cstdint>
#include <memory>

#include "platform/ui/controllers/ViewController.h"

class kivWorkResource;

// What a screen that asks for a pick is told.
class kivWorkResourceSelectionDelegate {
public:
    virtual ~kivWorkResourceSelectionDelegate() = default;
    virtual void selectedWorkResource(const std::shared_ptr<kivWorkResource>& resource) = 0;
};

class kivWorkResourcesListController : public platform::ui::ViewController {
public:
    static constexpr int32_t kModeSelect = 5;
    // The list, or none while it cannot be made.
    static std::shared_ptr<kivWorkResourcesListController> initWithMode(
        int32_t mode, const std::shared_ptr<kivWorkResourceSelectionDelegate>& delegate);
};
