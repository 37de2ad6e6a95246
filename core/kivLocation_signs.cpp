// The signs of locations: a pin over a ground ring, a diamond or a cross. Lines use the
// context's stroke colour, the pin's head its fill colour.
#include <algorithm>
#include <cmath>

#include "core/kivLocation.h"
#include "platform/graphics/Context.h"

namespace {

// Shared measures of a sign: line width b, top edge y, centre line c and unit u, a third of the
// inset height.
struct Pin {
    double b, y, c, u;
};

// The width only centres the sign; its size follows the height. A height of 28 at y = 0 gives b =
// 2, y = 2 and u = 8.
Pin pinFor(const platform::Rect& r) {
    double b = std::max(1.0, static_cast<double>(std::round(static_cast<float>(r.height / 14))));
    double x = r.x + b, y = r.y + b, w = r.width - 2 * b, h = r.height - 2 * b;
    return Pin{b, y, x + w / 2, h / 3};
}

// Leaves the line width at b, which the diamond relies on and the cross overrides.
void stick(platform::gfx::Context& ctx, const Pin& p) {
    ctx.setLineWidth(p.b);
    ctx.beginPath();
    ctx.moveTo(p.c, p.y + p.u);
    ctx.lineTo(p.c, p.y + 2.5 * p.u);
    ctx.stroke();
}

// A circle of diameter u whose lower edge meets the top of the stick.
void head(platform::gfx::Context& ctx, const Pin& p) {
    ctx.fillEllipse(platform::Rect{p.c - p.u / 2, p.y, p.u, p.u});
}

}  // namespace

void kivLocation::drawSignInRect(const platform::Rect& r, platform::gfx::Context& ctx) const {
    switch (locationType_) {
        case LocationInformation:
            drawInformationLocationSignInRect(r, ctx);
            break;
        case LocationLogical:
            drawLogicalLocationSignInRect(r, ctx);
            break;
        // Any type value without a case of its own is drawn as a geographical place.
        default:
            drawGeographicalLocationSignInRect(r, ctx);
            break;
    }
}

void kivLocation::drawGeographicalLocationSignInRect(const platform::Rect& r, platform::gfx::Context& ctx) {
    Pin p = pinFor(r);
    ctx.setLineWidth(p.b);
    // The ring ends at y + 3u, the bottom of the inset area: with the numbers above it spans 17 to
    // 26, and the stick ends inside it at 22.
    ctx.strokeEllipse(platform::Rect{p.c - p.u, p.y + 2 * p.u - p.b / 2, 2 * p.u, p.u + p.b / 2});
    stick(ctx, p);
    head(ctx, p);
}

void kivLocation::drawInformationLocationSignInRect(const platform::Rect& r, platform::gfx::Context& ctx) {
    Pin p = pinFor(r);
    stick(ctx, p);
    ctx.beginPath();
    ctx.moveTo(p.c, p.y + 2 * p.u - p.b);
    // The side corners lie midway between top and bottom: 21 between 16 and 26 in the same
    // example.
    ctx.lineTo(p.c - p.u, p.y + 2.5 * p.u - p.b / 2);
    ctx.lineTo(p.c, p.y + 3 * p.u);
    ctx.lineTo(p.c + p.u, p.y + 2.5 * p.u - p.b / 2);
    ctx.lineTo(p.c, p.y + 2 * p.u - p.b);
    ctx.stroke();
    head(ctx, p);
}

void kivLocation::drawLogicalLocationSignInRect(const platform::Rect& r, platform::gfx::Context& ctx) {
    Pin p = pinFor(r);
    stick(ctx, p);
    // Must follow stick, which sets the full width; the cross is drawn with half of it.
    ctx.setLineWidth(p.b / 2);
    ctx.beginPath();
    ctx.moveTo(p.c - p.u, p.y + 2 * p.u - p.b / 2);
    ctx.lineTo(p.c + p.u, p.y + 3 * p.u);
    ctx.moveTo(p.c + p.u, p.y + 2 * p.u - p.b / 2);
    ctx.lineTo(p.c - p.u, p.y + 3 * p.u);
    ctx.stroke();
    head(ctx, p);
}
