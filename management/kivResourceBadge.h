#pragma once
// The drawing that work and material resource badges share: a rounded square with a faint
// background, the picture covering it (centred, the overflow clipped) or a sign inset by
// twice the corner radius, and in edit state a dark "Edit" band across the bottom.
#include <functional>

#include "platform/foundation/geometry/Geometry.h"
#include "platform/graphics/Color.h"

namespace platform {
class Image;
namespace gfx {
class Context;
}
}  // namespace platform

namespace kivResourceBadge {

// The rectangle a sign is drawn in for a badge of these bounds.
platform::Rect signRect(const platform::Rect& bounds);
// Draws the badge; `drawSign` runs, clipped, only when there is no picture to show.
void draw(platform::gfx::Context& ctx, const platform::Rect& bounds, const platform::Image* picture,
          const platform::gfx::Color& background, const std::function<void(const platform::Rect&)>& drawSign,
          bool edit);

}  // namespace kivResourceBadge
