#pragma once
// The colours, dash and helpers of the edit feedback, shared by the edit and edit-frame layers.
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"

namespace editpalette {

using platform::gfx::Color;

inline Color frameBlue() { return Color::rgba(0, 0, 1, 0.3); }
inline Color frameRed() { return Color::rgba(1, 0, 0, 0.3); }
inline Color handleBlue() { return Color::rgba(0, 0, 1, 1); }
inline Color handleRed() { return Color::rgba(1, 0, 0, 1); }
inline Color handleWhite() { return Color::rgba(1, 1, 1, 1); }
inline Color previewBlue() { return Color::rgba(0, 0, 1, 0.9); }
inline Color focusRed() { return Color::rgba(1, 0, 0, 0.9); }
inline Color wrongRed() { return Color::rgba(1, 0, 0, 0.1); }
inline Color dropBlue() { return Color::rgba(0, 0, 1, 0.1); }
inline Color dropWhite() { return Color::rgba(1, 1, 1, 0.77); }
inline Color haloPurple() { return Color::rgba(0.5, 0, 0.8, 0.08); }

// Delete mode turns the blues of frames and handles red.
inline Color frameColor(bool deleting) { return deleting ? frameRed() : frameBlue(); }
inline Color handleColor(bool deleting) { return deleting ? handleRed() : handleBlue(); }

inline void dash(platform::gfx::Context& ctx) { ctx.setLineDash(0, {5, 5}); }
inline void noDash(platform::gfx::Context& ctx) { ctx.setLineDash(0, {}); }

inline platform::Rect grownBy(const platform::Rect& r, double by) {
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}
// A circle of diameter `d` centred on (x, y), added to the current path.
inline void addCircle(platform::gfx::Context& ctx, double x, double y, double d) {
    ctx.addEllipse(platform::Rect{x - d / 2, y - d / 2, d, d});
}

}  // namespace editpalette
