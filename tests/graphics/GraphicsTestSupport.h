/*
 * Lets rendering tests judge pixels loosely: colours match within a tolerance per channel, and a
 * drawing can be reduced to the rectangle its visible pixels cover.
 */
#pragma once
// Small helpers for pixel checks.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/files/Image.h"
#include "platform/graphics/ImageContext.h"

namespace gfxtest {

inline bool near(const platform::Rgba8& p, int r, int g, int b, int a, int tol = 24) {
    return std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol &&
           std::abs(p.a - a) <= tol;
}

inline std::string describe(const platform::Rgba8& p) {
    return "rgba(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
           std::to_string(p.a) + ")";
}

// Bounding box of the pixels whose alpha (or darkness, on opaque images) passes `threshold`.
template <class Pixel>
platform::Rect inkBounds(int width, int height, Pixel&& pixel, bool opaque, int threshold = 64) {
    // Starts inside out, so the first inked pixel sets all four bounds and x1 stays -1 when there
    // is none.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            platform::Rgba8 p = pixel(x, y);
            // Darkness is 255 minus the channel mean: white gives 0, pure red 170.
            int ink = opaque ? 255 - (p.r + p.g + p.b) / 3 : p.a;
            if (ink < threshold) continue;
            x0 = std::min(x0, x); y0 = std::min(y0, y);
            x1 = std::max(x1, x); y1 = std::max(y1, y);
        }
    if (x1 < 0) return {};
    // The last pixel counts too: columns 3 to 5 are 3 wide.
    return {double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1)};
}

}  // namespace gfxtest
