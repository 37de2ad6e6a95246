#pragma once
// Shadows for targets that have none of their own (Cairo, PDF pages): the shape is drawn
// into an alpha mask at the shadow's offset, blurred, and the shadow colour is painted
// through it. Internal to platform/graphics.
#include <functional>

#include "platform/foundation/geometry/Geometry.h"
#include "platform/graphics/Color.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform::gfx {

struct ShadowSpec {
    Size offset;      // in base units (points), not transformed
    double blur = 0;  // in base units; the Gaussian's sigma is half of it
    Color color;
};

// Paints the shadow of a shape onto `cr`. `shapeBase` bounds the shape in base space (the
// surface's points, before the current transform); `clipBase` bounds the current clip
// there. `drawShape(mask)` draws the shape onto a context whose user space matches `cr`'s.
// `resolution` is mask pixels per base unit.
void paintShadow(cairo_t* cr, const AffineTransform& userToBase, const Rect& shapeBase, const Rect& clipBase,
                 double resolution, const ShadowSpec& spec, const std::function<void(cairo_t*)>& drawShape);

// Blurs an A8 or ARGB32 image surface's alpha in place, approximating a Gaussian of `sigma`
// pixels with three box passes.
void blurAlpha(cairo_surface_t* surface, double sigma);

}  // namespace platform::gfx
