#pragma once
// Small painting steps the drawings share: a polyline added to the current path, a filled
// polygon, a stored path filled or stroked as a new current path, and a text centred in a
// rectangle.
#include <initializer_list>
#include <string>

#include "platform/foundation/geometry/Geometry.h"

namespace platform::gfx {
class Context;
class Font;
class Path;
}  // namespace platform::gfx

// Adds the points as one open (or, with `close`, closed) sub-path.
void addPolyline(platform::gfx::Context& ctx, std::initializer_list<platform::Point> points, bool close = false);
void fillPolygon(platform::gfx::Context& ctx, std::initializer_list<platform::Point> points);
void fillPath(platform::gfx::Context& ctx, const platform::gfx::Path& path);
void strokePath(platform::gfx::Context& ctx, const platform::gfx::Path& path);
// The text in the context's fill colour, centred in r and clipped to it.
void drawCentredText(platform::gfx::Context& ctx, const std::string& text, const platform::Rect& r,
                     const platform::gfx::Font& font);
