// The signs of materials: currency, consumable item, energy, natural item, detail and
// product. Lines use the context's stroke colour, the dot its fill colour.
#include <algorithm>
#include <cmath>

#include "core/kivMaterialResource.h"
#include "platform/graphics/Context.h"

namespace {

// Whole number, halves away from zero, in single precision.
double roundF(double v) { return std::round(static_cast<float>(v)); }

// The line width and the rectangle inset by it, shared by every sign.
struct Frame {
    double b, x, y, h;
};

// Only the height sets the size, so the signs are square and sit at the rectangle's upper left. A
// height of 48 gives a line of 4 and an inner side of 40; at a height of 5 the line would round to
// 0, hence the lower bound.
Frame frameFor(const platform::Rect& r) {
    double b = std::max(1.0, roundF(r.height / 12));
    return Frame{b, r.x + b, r.y + b, r.height - 2 * b};
}

void line(platform::gfx::Context& ctx, double x0, double y0, double x1, double y1) {
    ctx.moveTo(x0, y0);
    ctx.lineTo(x1, y1);
}

// box strokes its outline before this call, because beginPath drops an unstroked path and the
// thinner width would apply to all of it. The edges are the front's bottom and right and the one
// receding from their common corner.
void frontEdges(platform::gfx::Context& ctx, const Frame& f, double s, double d) {
    ctx.setLineWidth(f.b / 2);
    ctx.beginPath();
    ctx.moveTo(f.x, f.y + d);
    ctx.lineTo(f.x + d, f.y + d);
    ctx.lineTo(f.x + d, f.y);
    line(ctx, f.x + d, f.y + d, f.x + d + s, f.y + d + s);
    ctx.stroke();
}

// A box seen from the front left; `cut` takes away the upper left quarter of the front.
void box(platform::gfx::Context& ctx, const Frame& f, bool cut) {
    // d is what the rounded s leaves, so both add up to f.h exactly: 40 gives 10 and 30.
    const double s = roundF(f.h / 4), d = f.h - s;
    ctx.setLineWidth(f.b);
    ctx.beginPath();
    if (cut) {
        // With d at 30 this leaves out a 15 by 15 notch; closePath later runs up only to the
        // middle of the left edge.
        ctx.moveTo(f.x, f.y + d / 2);
        ctx.lineTo(f.x + d / 2, f.y + d / 2);
        ctx.lineTo(f.x + d / 2, f.y);
    } else {
        ctx.moveTo(f.x, f.y);
    }
    ctx.lineTo(f.x + d, f.y);
    ctx.lineTo(f.x + d + s, f.y + s);
    ctx.lineTo(f.x + d + s, f.y + d + s);
    ctx.lineTo(f.x + s, f.y + d + s);
    ctx.lineTo(f.x, f.y + d);
    ctx.closePath();
    ctx.stroke();
    frontEdges(ctx, f, s, d);
}

// A stack of two coins, the back one offset down and right.
void coins(platform::gfx::Context& ctx, const Frame& f) {
    const double s = roundF(f.h / 6), d = f.h - s, r = d / 2;
    const double deg = M_PI / 180;
    ctx.setLineWidth(f.b);
    ctx.beginPath();
    // Two half turns about centres s apart in both directions; -225 degrees points the same way as
    // 135, so closePath runs straight along the stack.
    ctx.addArc(f.x + r + s, f.y + r + s, r, 135 * deg, -45 * deg, 1);
    ctx.addArc(f.x + r, f.y + r, r, -45 * deg, -225 * deg, 1);
    ctx.closePath();
    ctx.stroke();
    ctx.setLineWidth(f.b / 2);
    // Lies half a line width inside the outline: a d of 33 and a line of 4 give a circle 29
    // across.
    ctx.strokeEllipse(platform::Rect{f.x + f.b / 2, f.y + f.b / 2, d - f.b, d - f.b});
}

}  // namespace

void kivMaterialResource::drawSignInRect(const platform::Rect& r, platform::gfx::Context& ctx) const {
    switch (resourceType_) {
        case MaterialMeansOfPayment:
            drawCurrencySignInRect(r, ctx);
            break;
        case MaterialConsumable:
            drawConsumableItemSignInRect(r, ctx);
            break;
        case MaterialEnergy:
            drawEnergySignInRect(r, ctx);
            break;
        case MaterialNatural:
            drawNaturalItemSignInRect(r, ctx);
            break;
        case MaterialDetail:
            drawDetailSignInRect(r, ctx);
            break;
        // Any type not named above gets the product sign.
        default:
            drawProductSignInRect(r, ctx);
            break;
    }
}

void kivMaterialResource::drawProductSignInRect(const platform::Rect& r, platform::gfx::Context& ctx) {
    box(ctx, frameFor(r), false);
}

void kivMaterialResource::drawDetailSignInRect(const platform::Rect& r, platform::gfx::Context& ctx) {
    box(ctx, frameFor(r), true);
}

void kivMaterialResource::drawCurrencySignInRect(const platform::Rect& r, platform::gfx::Context& ctx) {
    coins(ctx, frameFor(r));
}

void kivMaterialResource::drawEnergySignInRect(const platform::Rect& r, platform::gfx::Context& ctx) {
    Frame f = frameFor(r);
    box(ctx, f, false);
    // Must split the side as box does, or the mark would leave the middle of the front: 40 gives
    // 30, and a margin e of 5.
    const double t = f.h - roundF(f.h / 4);
    const double e = std::max(1.0, roundF(t / 6));
    ctx.setLineWidth(f.b / 2);
    ctx.beginPath();
    // With these numbers the bolt runs through (20, 5), (10, 15), (20, 15) and (10, 25).
    ctx.moveTo(f.x + t - 2 * e, f.y + e);
    ctx.lineTo(f.x + 2 * e, f.y + t / 2);
    ctx.lineTo(f.x + t - 2 * e, f.y + t / 2);
    ctx.lineTo(f.x + 2 * e, f.y + t - e);
    ctx.stroke();
}

void kivMaterialResource::drawConsumableItemSignInRect(const platform::Rect& r, platform::gfx::Context& ctx) {
    Frame f = frameFor(r);
    box(ctx, f, false);
    const double t = f.h - roundF(f.h / 4);
    const double e = std::max(1.0, roundF(f.h / 5));
    ctx.setLineWidth(f.b / 2);
    ctx.beginPath();
    line(ctx, f.x + e, f.y + e, f.x + t - e, f.y + t - e);
    line(ctx, f.x + t - e, f.y + e, f.x + e, f.y + t - e);
    ctx.stroke();
}

void kivMaterialResource::drawNaturalItemSignInRect(const platform::Rect& r, platform::gfx::Context& ctx) {
    Frame f = frameFor(r);
    coins(ctx, f);
    // Repeats the offset and radius of coins, which puts the dot at the front coin's centre: 40
    // gives t 7 and m 16.5.
    const double t = roundF(f.h / 6), m = (f.h - t) / 2;
    ctx.fillEllipse(platform::Rect{f.x + m - t, f.y + m - t, 2 * t, 2 * t});
}
