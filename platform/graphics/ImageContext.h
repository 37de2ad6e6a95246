#pragma once
// An off-screen bitmap of a point size at a scale (pixels = points * scale, rounded up),
// transparent unless opaque (then white). image() encodes what was drawn so far as PNG (a
// single transparent pixel when Cairo could not make a bitmap that large).
#include <memory>

#include "platform/graphics/CairoContext.h"

namespace platform::gfx {

class ImageContext : public CairoContext {
public:
    ImageContext(Size pointSize, double scale = 1, bool opaque = false);
    ~ImageContext() override;

    Image image();
    Size size() const { return size_; }
    int pixelWidth() const;
    int pixelHeight() const;
    // The pixel at (x, y) in pixels, unpremultiplied, without encoding.
    Rgba8 pixel(int x, int y);

private:
    ImageContext(Size pointSize, double scale, bool opaque, _cairo_surface* surface);
    _cairo_surface* surface_;
    Size size_;
    double scale_;
};

}  // namespace platform::gfx
