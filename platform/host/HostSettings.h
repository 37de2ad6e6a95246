#pragma once
// What a host makes of the device: idiom, window size in points, scale and orientation. An
// orientation given without a size turns the idiom's default screen; a size given without
// one decides it (wider than tall: landscape); given both, the size is taken as it is.
//
// The desktop window's last frame is kept in the user defaults, one per idiom, so that the
// next start opens the window as large (and, where the desktop lets a program place its
// window, where) it was left. Only a window whose size the command line leaves open takes it.
#include <optional>

#include "platform/foundation/geometry/Geometry.h"
#include "platform/ui/app/Device.h"

namespace platform::host {

struct HostSettings {
    // The sizes a kept window frame comes back within (the host also keeps it on the display).
    static constexpr double kLeastWindowSide = 320;
    static constexpr double kMostWindowSide = 8192;

    ui::Idiom idiom = ui::Idiom::Tablet;
    std::optional<Size> size;
    std::optional<double> scale;    // unset: 1 headless, the display's in a window
    std::optional<bool> portrait;

    Size resolvedSize() const;
    bool resolvedPortrait() const;
    // Sets the device's idiom, orientation, screen size and (when given) scale.
    void applyToDevice() const;

    // Whether the window's size is the user's to choose (neither size nor orientation given).
    bool keepsWindowFrame() const { return !size && !portrait; }
    // The idiom's kept window frame (origin on the desktop, size in points); nothing when none
    // was kept or what was kept cannot be read.
    static std::optional<Rect> keptWindowFrame(ui::Idiom idiom);
    static void keepWindowFrame(ui::Idiom idiom, const Rect& frame);
};

}  // namespace platform::host
