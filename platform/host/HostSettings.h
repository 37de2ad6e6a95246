#pragma once
// What a host makes of the device: idiom, window size in points, scale and orientation. An
// orientation given without a size turns the idiom's default screen; a size given without
// one decides it (wider than tall: landscape); given both, the size is taken as it is.
#include <optional>

#include "platform/foundation/geometry/Geometry.h"
#include "platform/ui/app/Device.h"

namespace platform::host {

struct HostSettings {
    ui::Idiom idiom = ui::Idiom::Tablet;
    std::optional<Size> size;
    std::optional<double> scale;    // unset: 1 headless, the display's in a window
    std::optional<bool> portrait;

    Size resolvedSize() const;
    bool resolvedPortrait() const;
    // Sets the device's idiom, orientation, screen size and (when given) scale.
    void applyToDevice() const;
};

}  // namespace platform::host
