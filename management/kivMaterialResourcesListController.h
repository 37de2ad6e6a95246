#pragma once
// The list of material resources, pushed by screens that let the user pick one (mode 5,
// select: bit 4 titles it "Select material resource").
#include <cstdint>
#include <memory>

#include "platform/ui/controllers/ViewController.h"

class kivMaterialResource;

// What a screen that asks for a pick is told; it pops the list itself.
class kivMaterialResourcesSelectionDelegate {
public:
    virtual ~kivMaterialResourcesSelectionDelegate() = default;
    virtual void selectedMaterialResource(const std::shared_ptr<kivMaterialResource>& resource) = 0;
};

class kivMaterialResourcesListController : public platform::ui::ViewController {
public:
    static constexpr int32_t kModeSelect = 5;
    // The list, or none while it cannot be made. The delegate is not owned.
    static std::shared_ptr<kivMaterialResourcesListController> initWithMode(
        int32_t mode, const std::shared_ptr<kivMaterialResourcesSelectionDelegate>& delegate);
};
