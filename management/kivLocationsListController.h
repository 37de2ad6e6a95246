#pragma once
// The list of locations, pushed by screens that let the user pick one: mode 0 picks an
// object's location, mode 2 its destination (bit 2 is handed back as the destination flag).
#include <cstdint>
#include <memory>

#include "platform/ui/controllers/ViewController.h"

class kivLocation;

// What a screen that asks for a pick is told; it pops the list itself.
class kivLocationsSelectionDelegate {
public:
    virtual ~kivLocationsSelectionDelegate() = default;
    virtual void selectedLocation(const std::shared_ptr<kivLocation>& location, bool destination) = 0;
};

class kivLocationsListController : public platform::ui::ViewController {
public:
    static constexpr int32_t kModeSource = 0;
    static constexpr int32_t kModeDestination = 2;
    // The list, or none while it cannot be made. The delegate is not owned.
    static std::shared_ptr<kivLocationsListController> initWithMode(
        int32_t mode, const std::shared_ptr<kivLocationsSelectionDelegate>& delegate);
};
