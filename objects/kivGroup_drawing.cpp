// The label box of a group (drawn with the objects), its miniature and its icon. The area under
// the objects is in kivGroup_area.cpp.
#include <cmath>

#include "objects/ColorIdentifiers.h"
#include "objects/kivGroup.h"
#include "objects/kivIconView.h"
#include "platform/graphics/Context.h"
#include "objects/DrawingMath.h"

using platform::Rect;
using platform::gfx::Context;

namespace {

// Rounded to a wholePoints number in single precision, halves away from zero.
double wholeDown(double v) { return std::floor(static_cast<float>(v)); }

}  // namespace

// The margins are 6 left and right and 4.2 top and bottom; gH_ comes off the right and bottom
// only. With gH_ = 2, a 100 by 40 label leaves 86 by 29.6.
Rect kivGroup::contentRectInLabel(const Rect& l) const {
    return {l.x + 6, l.y + 4.2, l.width - 12 - gH_, l.height - 8.4 - gH_};
}

void kivGroup::draw(Context& ctx, const Rect& r) {
    Rect label;
    if (r == rect_) {
        label = labelRect();
    } else {
        // A group being dragged or resized brings its area along.
        label = labelRectForRect(r);
        drawArea(ctx, r);
    }
    const int32_t state = timingState();
    int32_t stroke = ctBase, fill = ctObjectFill;
    if (state == TimingStateDone) stroke = ctDone, fill = ctDoneFill;
    else if (state == TimingStateStopped) stroke = ctStopped, fill = ctStoppedFill;
    // The fill painted afterwards goes over the inner half of this 16-wide stroke, so it shows as
    // a band of 8 around the label.
    if (isTOCCriticalPath_) {
        ctx.save();
        setStrokeColor(ctCriticalPath, ctx);
        ctx.setLineWidth(16);
        ctx.strokeRect(label);
        ctx.restore();
    }
    setFillColor(fill, ctx);
    ctx.fillRect(label);
    setStrokeColor(stroke, ctx);
    ctx.setLineWidth(2.0);
    ctx.strokeRect(label);
    setFillColor(ctBaseText, ctx);
    drawCompleteBonus(ctx, r);
    if (altCount_ == ModeHorizontalLane) {
        // The strip's text reads upward.
        ctx.save();
        // The origin moves to the label's bottom-left corner and x then runs up the strip, so
        // width and height swap roles. With gH_ = 0, a label 30 wide and 200 high gives the
        // content 188 by 21.6.
        ctx.translate(label.x, label.maxY());
        ctx.rotate(-M_PI / 2);
        drawContent(ctx, {6, 4.2, label.height - 12 - gH_, label.width - 8.4 - gH_});
        ctx.restore();
    } else {
        drawContent(ctx, contentRectInLabel(label));
    }
}

// Maps diagram coordinates into the miniature: subtract s, scale by k, add the target point. With
// s.x = 20, k = 0.1 and at.x = 5, x = 120 lands on 15. The flag only selects flooring for the
// origin; sizes go through wholePoints either way.
void kivGroup::drawPreview(Context& ctx, const platform::Point& at, double k, const platform::Point& s) {
    auto map = [&](const Rect& r, bool down) {
        const double x = at.x + (r.x - s.x) * k, y = at.y + (r.y - s.y) * k;
        return Rect{down ? wholeDown(x) : wholePoints(x), down ? wholeDown(y) : wholePoints(y), wholePoints(r.width * k),
                    wholePoints(r.height * k)};
    };
    const Rect area = map(rect_, false);
    ctx.save();
    ctx.setFillColor(platform::gfx::Color::rgba(fillColorRed(), fillColorGreen(), fillColorBlue(),
                                                fillColorAlpha() * schemeGroupAlpha()));
    ctx.fillRect(area);
    if (k >= 0.2 && altCount_ == ModeBox) {
        ctx.setLineDash(0, {3, 3});
        ctx.setLineWidth(0.5);
        setStrokeColor(ctBase, ctx);
        ctx.strokeRect(area);
        // The label's outline is stroked before the restore, so the dash has to be cleared here to
        // keep it solid.
        ctx.setLineDash(0, {});
    }
    const Rect label = map(labelRect(), altCount_ == ModeBox);
    setFillColor(ctObjectFill, ctx);
    ctx.fillRect(label);
    setStrokeColor(ctBase, ctx);
    ctx.setLineWidth(0.5);
    ctx.strokeRect(label);
    ctx.restore();
}

void kivGroup::drawIcon(Context& ctx, const Rect& r) {
    if (haveDrillDown()) kivObject::drawIcon(ctx, r);
    else kivIconView::drawIcon(iconGroup, ctx, r);
}
