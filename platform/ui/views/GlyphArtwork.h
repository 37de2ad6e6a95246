#pragma once
// Artwork a screen names: the bundle's PNG of that name when there is one, else a line glyph
// the screen draws, at the device's scale (black, round 1.5-point lines, in a square box).
// Each is made once per family, name and scale (tests and hosts change the scale).
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/files/Image.h"

namespace platform::gfx {
class Context;
}

namespace platform::ui {

struct GlyphDrawing {
    double side = 0;  // the square box, in points
    std::function<void(gfx::Context&)> draw;
};

// `name` may end in ".png". `glyphFor` answers the glyph of a name without its ending, or
// nothing; unknown names give nothing. `family` keeps two screens' names apart.
std::optional<Image> bundleImageOrGlyph(const std::string& family, const std::string& name,
                                        const std::function<std::optional<GlyphDrawing>(const std::string&)>& glyphFor);

}  // namespace platform::ui
