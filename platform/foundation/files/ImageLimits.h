#pragma once
// How much an image from outside may cost before any of it is decoded: every image reader
// (PNG, JPEG, contact photos) checks the encoded size and the declared pixel size against
// these limits first, so a tiny file that declares a huge picture or a huge chunk is refused
// at once instead of after seconds and gigabytes. Process-wide; tests lower them.
#include <cstddef>
#include <cstdint>

namespace platform {

struct ImageLimits {
    std::size_t maxBytes = std::size_t{64} << 20;          // encoded bytes (a file, a blob, a photo)
    std::uint32_t maxSide = 16384;                          // pixels along either side
    std::uint64_t maxPixels = std::uint64_t{64} << 20;      // width x height (256 MB decoded)

    // Whether a picture of that many pixels may be decoded.
    bool allowsPixels(std::uint64_t width, std::uint64_t height) const {
        return width > 0 && height > 0 && width <= maxSide && height <= maxSide && width * height <= maxPixels;
    }

    static ImageLimits current();
    // Undone by resetProcessState().
    static void set(const ImageLimits& limits);
};

}  // namespace platform
