/*
 * Draws into a Cairo image surface that this class owns, while the base class does the drawing
 * through a cairo_t made for it. The device scale on the surface lets callers draw in points as
 * pixels are filled at the scale. Reading back flushes the surface first, since Cairo may still
 * hold pending drawing.
 */
#include "platform/graphics/ImageContext.h"

#include <cairo.h>

#include <cmath>
#include <cstring>

namespace platform::gfx {

namespace {

cairo_surface_t* makeSurface(Size size, double scale) {
    if (!(scale > 0)) scale = 1;
    // The small subtraction absorbs rounding noise: 20.0000000001 gives 20 pixels, but 20.2 gives
    // 21. An empty or negative size still gets one pixel.
    int w = std::max(1, static_cast<int>(std::ceil(std::max(size.width, 0.0) * scale - 1e-9)));
    int h = std::max(1, static_cast<int>(std::ceil(std::max(size.height, 0.0) * scale - 1e-9)));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_set_device_scale(s, scale, scale);
    return s;
}

cairo_t* makeCairo(cairo_surface_t* s, bool opaque) {
    cairo_t* cr = cairo_create(s);
    if (opaque) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    return cr;
}

// Owns the cairo_t for the constructor delegation (CairoContext takes its own reference).
struct CairoHolder {
    cairo_t* cr;
    ~CairoHolder() { cairo_destroy(cr); }
};

}  // namespace

ImageContext::ImageContext(Size pointSize, double scale, bool opaque)
    : ImageContext(pointSize, scale, opaque, makeSurface(pointSize, scale)) {}

ImageContext::ImageContext(Size pointSize, double scale, bool opaque, cairo_surface_t* surface)
    : CairoContext(CairoHolder{makeCairo(surface, opaque)}.cr, scale > 0 ? scale : 1),
      surface_(surface),
      size_(pointSize),
      scale_(scale > 0 ? scale : 1) {}

ImageContext::~ImageContext() { cairo_surface_destroy(surface_); }

Image ImageContext::image() {
    cairo_surface_flush(surface_);
    if (auto image = Image::fromCairoSurface(surface_, scale_)) return *image;
    // Cairo could not make the bitmap (too large): a transparent pixel stands in.
    cairo_surface_t* blank = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    Image image = *Image::fromCairoSurface(blank, scale_);
    cairo_surface_destroy(blank);
    return image;
}

int ImageContext::pixelWidth() const { return cairo_image_surface_get_width(surface_); }
int ImageContext::pixelHeight() const { return cairo_image_surface_get_height(surface_); }

Rgba8 ImageContext::pixel(int x, int y) {
    cairo_surface_flush(surface_);
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return {};
    const unsigned char* row = cairo_image_surface_get_data(surface_) + std::ptrdiff_t(y) * cairo_image_surface_get_stride(surface_);
    std::uint32_t v;
    // ARGB32 pixels are native-endian 32-bit words, so reading a whole word and shifting finds
    // alpha on top whatever the byte order.
    std::memcpy(&v, row + 4 * x, 4);
    std::uint8_t a = v >> 24;
    if (a == 0) return {};
    // Cairo stores colours multiplied by alpha; this divides it out, rounding to nearest: 64 at
    // alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 has returned above, which avoids a
    // division by zero.
    auto un = [a](std::uint32_t c) { return static_cast<std::uint8_t>((c * 255 + a / 2) / a); };
    return {un((v >> 16) & 0xff), un((v >> 8) & 0xff), un(v & 0xff), a};
}

}  // namespace platform::gfx
