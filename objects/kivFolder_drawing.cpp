// How a folder looks: a folder shape with a tab, a second sheet when it has contents, state
// colours, a cross when it failed, a cloud mark for its sharing mode, and its content block.
#include <numbers>
#include <cmath>

#include "objects/ColorIdentifiers.h"
#include "objects/PathPainting.h"
#include "objects/kivFolder.h"
#include "objects/kivIconView.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "objects/DrawingMath.h"

using platform::Rect;
using platform::gfx::Context;
using platform::gfx::LineCap;
using platform::gfx::Path;

namespace {


// The folder outline with tab radius r: the body from its bottom-left corner, round the
// top-left corner to the tab, down the tab's slope to the body's top, and round.
Path folderOutline(const Rect& b, double r) {
    // The slope leaves the tab's 45 degree arc end along its tangent, so there is no kink. It
    // meets the body's top r * sqrt(2) right of the arc's centre, which is the 2 * r / 1.4142
    // term: about 14.14 for r 10.
    const double x = b.x, y = b.y, w = b.width, h = b.height;
    Path p;
    p.moveTo(x, y + h);
    p.addArc(x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2, 0);
    p.lineTo(x + w / 2 - r, y);
    p.addArc(x + w / 2 - r, y + r, r, -std::numbers::pi / 2, -std::numbers::pi / 4, 0);
    p.lineTo(x + w / 2 - r + 2 * r / 1.4142, y + r);
    p.lineTo(x + w, y + r);
    p.lineTo(x + w, y + h);
    p.lineTo(x, y + h);
    return p;
}

// The arms start r below the top, at the body's edge and not the tab's. The colour is the caller's
// current stroke; the width set here stays in the context.
void strokeCross(Context& ctx, const Rect& b, double r, double width) {
    ctx.setLineWidth(width);
    ctx.beginPath();
    ctx.moveTo(b.x, b.y + r);
    ctx.lineTo(b.maxX(), b.maxY());
    ctx.moveTo(b.maxX(), b.y + r);
    ctx.lineTo(b.x, b.maxY());
    ctx.stroke();
}

// x and y are the corner of the dot's box, not its centre: with d = r / 4, a dot given at 2r is
// centred at 2.125r.
void fillDot(Context& ctx, double x, double y, double d) { ctx.fillEllipse(Rect{x, y, d, d}); }

// Rounded to a wholePoints number in single precision.
}  // namespace

int32_t kivFolder::drawingState() {
    const int32_t s = timingState();
    // A hidden timing shows only a failure.
    if (!isShowTiming() && s != TimingStateFailed) return TimingStateNone;
    // A running folder keeps the base colours.
    return s == TimingStateRunning ? TimingStateNone : s;
}

Rect kivFolder::contentRectFor(const Rect& r) {
    const double gr = gR_;
    // With gR_ 10 and gH_ 0, q is 4, and a 100 x 60 folder gets content at (4, 12.8) sized 92 x
    // 42.4. The 1.9q taken from the height is 0.7q under the tab and 1.2q at the bottom.
    const double q = static_cast<float>(0.4 * gr);
    return {r.x + q, r.y + gr + 0.7 * q, r.width - 2 * q - gH_, r.height - 1.9 * q - gH_ - gr};
}

void kivFolder::draw(Context& ctx, const Rect& b) {
    const double r = gR_, x = b.x, y = b.y;
    const int32_t s = drawingState();
    setStrokeColor(stateStrokeColorID(s), ctx);
    setFillColor(stateFillColorID(s), ctx);
    ctx.setLineWidth(2);
    if (haveDrillDown()) {
        // The second sheet reaches r / 4 + 3 below the body's top, so it must be painted before
        // the outline that overlaps it. Its right edge ends r / 4 inside the folder's.
        const Rect sheet{x + b.width / 2 - r, y + r / 4, b.width / 2 + 3 * r / 4, r + 3};
        ctx.fillRect(sheet);
        ctx.strokeRect(sheet);
    }
    ctx.setLineCap(LineCap::Square);
    drawOutline(ctx, folderOutline(b, r), s, LineCap::Square);
    if (s == TimingStateFailed) strokeCross(ctx, b, r, 1);
    setFillColor(ctBaseText, ctx);
    drawCompleteBonus(ctx, b);

    if (const int32_t mode = syncMode(); mode != SyncModeNone) {
        setStrokeColor(ctBaseText, ctx);
        ctx.setLineWidth(1);
        const double c = r / 5;
        // The mark starts at the lower right of the cloud; joining that point to the first arc
        // draws the flat base, and the third arc ends back on it, closing the shape.
        ctx.beginPath();
        ctx.moveTo(x + 1.3 * r, y + r);
        ctx.addArc(x + 0.8 * r, y + 0.8 * r, c, std::numbers::pi / 2, 3 * std::numbers::pi / 2, 0);
        ctx.addArc(x + r, y + 0.6 * r, c, std::numbers::pi, 2 * std::numbers::pi, 0);
        ctx.addArc(x + 1.3 * r, y + 0.8 * r, c, -std::numbers::pi / 2, std::numbers::pi / 2, 0);
        ctx.stroke();
        const double d = r / 4;
        if (mode == SyncModeCatalog) {
            fillDot(ctx, x + 2 * r, y + 0.75 * r, d);
            fillDot(ctx, x + 2.4 * r, y + 0.75 * r, d);
            fillDot(ctx, x + 2.4 * r, y + 0.35 * r, d);
            fillDot(ctx, x + 2 * r, y + 0.35 * r, d);
        } else if (mode == SyncModeVersion) {
            ctx.beginPath();
            // The two strokes join the centres of the three dots below, for example (2.125r,
            // 0.675r) for the dot placed at (2r, 0.55r).
            ctx.moveTo(x + 2.525 * r, y + 0.875 * r);
            ctx.lineTo(x + 2.125 * r, y + 0.675 * r);
            ctx.lineTo(x + 2.525 * r, y + 0.475 * r);
            ctx.stroke();
            fillDot(ctx, x + 2 * r, y + 0.55 * r, d);
            fillDot(ctx, x + 2.4 * r, y + 0.75 * r, d);
            fillDot(ctx, x + 2.4 * r, y + 0.35 * r, d);
        }
    }
    drawContent(ctx, contentRectFor(b));
}

void kivFolder::drawPreview(Context& ctx, const platform::Point& at, double k, const platform::Point& shift) {
    const Rect b{wholePoints(at.x + (rect_.x - shift.x) * k), wholePoints(at.y + (rect_.y - shift.y) * k),
                 wholePoints(rect_.width * k), wholePoints(rect_.height * k)};
    double r = wholePoints(1.7 * gR_ * k);
    // A radius that rounds to 0 stays 0, while 1 is raised to 2. With gR_ 10, a scale of 0.06
    // gives 1.02, rounded to 1, then 2.
    if (r > 0 && r < 2) r = 2;
    const int32_t s = drawingState();
    // Pairs with the restore at the end, so the preview's colours and widths do not reach the next
    // object drawn.
    ctx.save();
    setStrokeColor(stateStrokeColorID(s), ctx);
    setFillColor(stateFillColorID(s), ctx);
    if (haveDrillDown()) {
        const Rect sheet{b.x + b.width / 2 - r, b.y + r / 4, b.width / 2 + 3 * r / 4, r};
        ctx.setLineWidth(0.5);
        ctx.fillRect(sheet);
        ctx.strokeRect(sheet);
    }
    drawPreviewOutline(ctx, folderOutline(b, r), s, LineCap::Square);
    if (s == TimingStateFailed) strokeCross(ctx, b, r, 0.5);
    // The nested preview starts below the tab and keeps one point clear of the outline on each
    // side.
    drawDrillDownInPreview(ctx, Rect{b.x + 1, b.y + r + 1, b.width - 2, b.height - r - 2}, k);
    ctx.restore();
}

void kivFolder::drawIcon(Context& ctx, const Rect& r) {
    if (haveDrillDown()) kivObject::drawIcon(ctx, r);
    else kivIconView::drawIcon(iconSupport, ctx, r);
}
