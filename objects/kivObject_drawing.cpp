// Drawing contract of the base object.
#include "core/kivObject.h"

// SEAM: kivObject::contentRectFor (the base rule; the drawing feature owns it)
platform::Rect kivObject::contentRectFor(const platform::Rect& r) {
    const double g = gH_;
    return platform::Rect{r.x + 6, r.y + 4.2, r.width - 12 - g, r.height - 12 - g};
}
