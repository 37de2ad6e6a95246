#pragma once
// What a colour look-up hands out: a plain colour, or a pattern colour tiled from an image
// (a paper texture). A pattern also carries a plain colour, the tile's mean, for the places
// that can only take a plain one (strokes, view backgrounds).
#include <optional>

#include "platform/foundation/files/Image.h"
#include "platform/graphics/Color.h"

namespace platform::gfx {

class Context;

struct Paint {
    Color color;
    std::optional<Image> pattern;

    Paint() = default;
    Paint(const Color& c) : color(c) {}
    // A pattern colour tiled from `tile`; its plain colour is the tile's mean.
    static Paint patternFrom(const Image& tile);

    bool isPattern() const { return pattern.has_value(); }
    // Makes this the context's fill (a pattern where there is one).
    void setFill(Context& ctx) const;
    // Makes this the context's stroke colour; strokes take plain colours only.
    void setStroke(Context& ctx) const;
};

}  // namespace platform::gfx
