#pragma once
// Small painting steps the object and link drawings share: a filled polygon, and a stored
// path filled or stroked as a new current path.
#include <initializer_list>

#include "platform/foundation/geometry/Geometry.h"

namespace platform::gfx {
class Context;
class Path;
}  // namespace platform::gfx

void fillPolygon(platform::gfx::Context& ctx, std::initializer_list<platform::Point> points);
void fillPath(platform::gfx::Context& ctx, const platform::gfx::Path& path);
void strokePath(platform::gfx::Context& ctx, const platform::gfx::Path& path);
