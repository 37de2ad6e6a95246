// Small rectangle and grid helpers shared by placement, layout and routing.
#pragma once

#include <algorithm>

#include "core/kivObject.h"
#include "platform/foundation/geometry/Geometry.h"

namespace rectmath {

inline platform::Rect grow(const platform::Rect& r, double d) {
    return {r.x - d, r.y - d, r.width + 2 * d, r.height + 2 * d};
}

// Rectangles that share at least an edge count as meeting: a candidate's margin that only
// touches a neighbour's still blocks, so the gap must exceed the two margins.
inline bool meets(const platform::Rect& a, const platform::Rect& b) {
    return std::max(a.minX(), b.minX()) <= std::min(a.maxX(), b.maxX()) &&
           std::max(a.minY(), b.minY()) <= std::min(a.maxY(), b.maxY());
}

// A coordinate on the diagram grid, rounded in single precision as stored points are.
inline double snap(double v) { return kivObject::toGird(static_cast<float>(v)); }

}  // namespace rectmath
