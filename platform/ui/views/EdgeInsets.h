#pragma once
// Insets of a rectangle's four edges, in points (safe areas, content insets).
#include "platform/foundation/geometry/Geometry.h"

namespace platform::ui {

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;

    // The rectangle with the insets taken off its edges.
    Rect apply(const Rect& r) const {
        Rect s = r.standardized();
        return {s.x + left, s.y + top, s.width - left - right, s.height - top - bottom};
    }
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

}  // namespace platform::ui
