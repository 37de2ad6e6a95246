#pragma once
// The owner of the location a map picker places (the location editor).
#include <memory>

class kivLocation;

class kivMapViewControllerDelegate {
public:
    virtual ~kivMapViewControllerDelegate() = default;
    // The location being placed.
    virtual std::shared_ptr<kivLocation> location() = 0;
    // Coordinates, accuracy, address or icon changed; refresh the display.
    virtual void locationDidChanged() = 0;
};
