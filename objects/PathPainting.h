#pragma once
// Small painting steps the drawings share: a polyline added to the current path, a filled
// polygon, and a stored path filled or stroked as a new current path.
#include <initializer_list>

#include "platform/foundation/geometry/Geometry.h"

namespace platform::gfx {
class Context;
class Path;
}  // namespace platform::gfx

// Adds the points as one open (or, with `close`, closed) sub-path.
void addPolyline(platform::gfx::Context& ctx, std::initializer_list<platform::Point> points, bool close = false);
void fillPolygon(platform::gfx::Context& ctx, std::initializer_list<platform::Point> points);
void fillPath(platform::gfx::Context& ctx, const platform::gfx::Path& path);
void strokePath(platform::gfx::Context& ctx, const platform::gfx::Path& path);
