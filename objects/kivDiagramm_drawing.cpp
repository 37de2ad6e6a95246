// A diagram's own background: the grid and frame, the header band and the footer band, in
// the diagram's space (origin top left, the size of its rect). Objects and links draw over it.
#include <numbers>
#include <cmath>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "execution/kivTiming.h"
#include "objects/ColorIdentifiers.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"

using platform::Rect;
using platform::gfx::Context;
using platform::gfx::Font;

namespace {
// The frame's distance from each edge of the diagram; the header and footer bands start at the
// same x, so their borders run along the frame.
constexpr double kInset = 12;

// One pass of grid lines at offsets d = first, first + step, ... from the inset, skipping the
// multiples of `skip` (0: none), while d stays within the limit.
void addGridPass(Context& ctx, double W, double H, int first, int step, int skip) {
    // The limit keeps the last line at least 10 points short of the frame: x = 12 + d is at most W
    // - 22, and the frame's right side is at W - 12.
    for (int d = first; d <= W - 34; d += step) {
        if (skip != 0 && d % skip == 0) continue;
        ctx.moveTo(kInset + d, kInset);
        ctx.lineTo(kInset + d, H - kInset);
    }
    for (int d = first; d <= H - 34; d += step) {
        if (skip != 0 && d % skip == 0) continue;
        ctx.moveTo(kInset, kInset + d);
        ctx.lineTo(W - kInset, kInset + d);
    }
}
}  // namespace

// Only the size of r is read, its origin is ignored, so the context's origin must already be the
// diagram's top left corner.
void kivDiagramm::draw(Context& ctx, const Rect& r) {
    const double W = r.width, H = r.height;
    ctx.save();
    if (isGrid()) {
        setStrokeColor(ctGrid, ctx);
        struct Pass { double width; int first, step, skip; };
        // The skips give each line one width: d = 150 is passed over at 0.5, drawn at 1 and not
        // reached by the last pass, while d = 200 is drawn at 1.5 alone.
        for (const Pass& p : {Pass{0.5, 10, 10, 50}, Pass{1, 50, 50, 100}, Pass{1.5, 100, 100, 0}}) {
            ctx.setLineWidth(p.width);
            ctx.beginPath();
            addGridPass(ctx, W, H, p.first, p.step, p.skip);
            ctx.stroke();
        }
    }
    setStrokeColor(ctFrame, ctx);
    ctx.setLineWidth(2);
    ctx.beginPath();
    ctx.moveTo(kInset, kInset);
    ctx.lineTo(W - kInset, kInset);
    ctx.lineTo(W - kInset, H - kInset);
    ctx.lineTo(kInset, H - kInset);
    ctx.lineTo(kInset, kInset);
    ctx.stroke();
    ctx.restore();
}

// Returns the drawn name's width plus 25, but at least 300: a name 200 wide gives 300, one 400
// wide gives 425.
float kivDiagramm::drawHeader(Context& ctx) {
    const double b = rect_.width - 24;
    ctx.save();
    setFillColor(ctBaseFill, ctx);
    setStrokeColor(ctFrame, ctx);
    ctx.setLineWidth(2);
    ctx.beginPath();
    ctx.addRect(Rect{kInset, kInset, b, 30});
    ctx.fillStroke();
    auto owner = parent();
    const bool timed = owner && owner->timing();
    Rect nameRect{22, 17, b - 20, 24};
    // Keeps room at the right for the owner's timing, whose width is settled only once the name
    // has been drawn and measured.
    if (timed) nameRect.width -= 150;
    setFillColor(ctBaseText, ctx);
    const auto drawn = ctx.drawText(name_.value_or(""), nameRect, descriptionFont().withSize(17), ctx.fillColor());
    const float u = static_cast<float>(drawn.width) + 25.0f;
    const double rest = b - u;
    double t = 0;
    if (timed) {
        // With b = 1000 and u = 225, rest is 775 and the timing takes its full 290, from x = 715
        // to 1005. With b = 400, rest is 175 and it takes 170.
        t = rest > 290 ? 290 : rest - 5;
        owner->drawTiming(ctx, Rect{b - t + 5, kInset, t, 20});
    }
    // The lock needs 40 points beside the timing. A timing narrower than 290 has already taken all
    // but 5, so the lock is then left out.
    if (rest - 40 >= t && isHiddenOrLocked_) {
        double cx = std::max(static_cast<double>(u) + 20, b / 2 + 12);
        // The lock stands at the diagram's middle or right of the name, and moves left if it would
        // come too near the timing: b = 600, u = 225 and t = 290 turn 312 into 302, and the timing
        // starts at 315.
        if (b + 12 - cx - 20 < t) cx = b + 12 - t - 20;
        setStrokeColor(ctBase, ctx);
        setFillColor(ctBase, ctx);
        ctx.setLineWidth(1.5);
        ctx.beginPath();
        ctx.moveTo(cx - 3, 27);
        ctx.lineTo(cx - 3, 22);
        ctx.addArc(cx, 22, 3, std::numbers::pi, 2 * std::numbers::pi, 0);
        ctx.lineTo(cx + 3, 27);
        ctx.stroke();
        ctx.beginPath();
        ctx.moveTo(cx - 6, 25);
        ctx.lineTo(cx - 6, 29);
        ctx.addArc(cx, 29, 6, std::numbers::pi, 0, 1);
        ctx.lineTo(cx + 6, 25);
        ctx.closePath();
        ctx.fill();
    }
    ctx.restore();
    return std::max(u, 300.0f);
}

void kivDiagramm::drawFooter(Context& ctx) {
    if (!isFooter()) return;
    const double W = rect_.width, H = rect_.height;
    ctx.save();
    setFillColor(ctBaseFill, ctx);
    setStrokeColor(ctFrame, ctx);
    ctx.setLineWidth(2);
    ctx.beginPath();
    ctx.addRect(Rect{kInset, H - 32, W - 24, 20});
    ctx.fillStroke();
    setFillColor(ctBaseText, ctx);
    const Font font = Font::systemFont(12);
    const double f = W - 44;
    double left = f;
    auto delegate = AppDelegate_Base::sharedDelegate();
    if (delegate && delegate->copyrightString()) {
        const std::string text = stringFromPattern(delegate->copyrightString()).value_or("");
        const double tw = platform::gfx::measureText(text, font).width;
        platform::Size drawn;
        // A text that fits is set against the right margin: W = 1000 and tw = 200 put it from 778
        // to 978. A longer one starts at the left margin and gets the full width.
        if (tw < f)
            drawn = ctx.drawText(text, Rect{22 + f - tw, H - 30, tw, 16}, font, ctx.fillColor());
        else
            drawn = ctx.drawText(text, Rect{22, H - 30, f, 16}, font, ctx.fillColor());
        left = f - toGirdInterval(static_cast<float>(drawn.width - 20));
    }
    if (left > 100) ctx.drawText(folderName(), Rect{22, H - 30, left, 16}, font, ctx.fillColor());
    ctx.restore();
}
