#pragma once
// An immutable image value: PNG bytes with their pixel size and a scale (points = pixels /
// scale). Invariant: every Image holds PNG data that decoded cleanly, or pixels the program
// drew, encoded as PNG when that is first asked for (only running out of memory leaves it
// empty); damaged data never makes an Image. Copies share the bytes and the decoded pixels.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"

struct _cairo_surface;  // cairo_surface_t

namespace platform {

// One pixel, 8 bits per channel, not premultiplied.
struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// The pixel at (x, y) of an ARGB32 cairo image surface, un-premultiplied; transparent black
// outside it.
Rgba8 surfacePixel(_cairo_surface* surface, int x, int y);

class Image {
public:
    // Nothing when the bytes are not a PNG that decodes, or the scale is not positive.
    static std::optional<Image> fromPNG(const std::vector<std::uint8_t>& png, double scale = 1);
    // A PNG or JPEG file (a JPEG is kept as PNG from then on).
    static std::optional<Image> fromFile(const std::filesystem::path& path, double scale = 1);
    // Copies the pixels of an ARGB32 cairo image surface; pngData() encodes them when asked.
    static std::optional<Image> fromCairoSurface(_cairo_surface* surface, double scale = 1);

    const std::vector<std::uint8_t>& pngData() const;
    // Whether the PNG was written; an image that cannot be encoded writes no file.
    bool writeToFile(const std::filesystem::path& path) const;

    int pixelWidth() const;
    int pixelHeight() const;
    double scale() const;
    Size size() const;  // in points

    // The pixel at (x, y) in pixels; transparent black outside the image.
    Rgba8 pixel(int x, int y) const;

    // The decoded pixels (ARGB32, premultiplied), shared by all copies; do not draw into it.
    _cairo_surface* cairoSurface() const;

private:
    struct Data;
    explicit Image(std::shared_ptr<const Data> data, double scale) : data_(std::move(data)), scale_(scale) {}
    std::shared_ptr<const Data> data_;
    double scale_ = 1;
};

}  // namespace platform
