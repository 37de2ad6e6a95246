/*
 * Draws process objects in three shapes and answers presses on them. The type code picks the
 * corner radius gR_ and depth gH_, and from these two numbers the outline, inner lines, content
 * area and press areas are all derived. Full drawing and preview share the same path builders: the
 * base class paints halo, fill and outline, then the inner lines are added as one path and stroked
 * thinly over it. The full drawing goes on to the bonus marks and the content, the preview to the
 * drill-down mark.
 */
#include "objects/kivProcess.h"

#include <numbers>
#include <cmath>

#include "core/ObjectTypes.h"
#include "objects/ColorIdentifiers.h"
#include "objects/kivIconView.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"

using platform::Rect;
using platform::gfx::Context;
using platform::gfx::Path;

namespace {

// The logistics process's inner line and its two small stroked wheels.
void addLogisticsInner(Path& p, double x1, double y1, double w1, double h1, double gr, double gh, double top) {
    // Two upright edges are drawn, 1.5 gh and 0.5 gh in from the right; with gh = 30 they stand at
    // R1 - 45 and R1 - 15. The slanted line joins them at the bottom.
    const double R1 = x1 + w1, B1 = y1 + h1;
    p.moveTo(R1 - 1.5 * gh, top);
    p.addArc(R1 - gr - 1.5 * gh, B1 - gr - gh, gr, 0, std::numbers::pi / 2, 0);
    p.lineTo(R1 - gr - gh, B1 - 0.5 * gh);
    // This arc runs from the bottom back up to the right, so its angle falls and the direction
    // flag has to be 1.
    p.addArc(R1 - gr - 0.5 * gh, B1 - gr - 0.5 * gh, gr, std::numbers::pi / 2, 0, 1);
    p.lineTo(R1 - 0.5 * gh, y1 + 0.5 * gh);
    p.addEllipse(Rect{R1 - gh / 3, y1 + gh * 14 / 12, gh / 6, gh / 3});
    p.addEllipse(Rect{R1 - gh / 3, B1 - gh * 14 / 12, gh / 6, gh / 3});
}

// A cross whose ends stay `inset` inside the corners of r.
void addCross(Path& p, const Rect& r, double inset) {
    p.moveTo(r.x + inset, r.y + inset);
    p.lineTo(r.x + r.width - inset, r.y + r.height - inset);
    p.moveTo(r.x + r.width - inset, r.y + inset);
    p.lineTo(r.x + inset, r.y + r.height - inset);
}

// The cross covers the front face alone, so the depth is taken off as in the inner lines. A
// logistics process with gh = 30 loses 45 in width and 30 in height; a data process has no depth
// and uses all of r1.
Rect failedArea(int32_t type, const Rect& r1, double gh) {
    switch (type) {
        case ObjectTypeDataProcess: return r1;
        case ObjectTypeLogisticsProcess: return Rect{r1.x, r1.y, r1.width - 1.5 * gh, r1.height - gh};
        default: return Rect{r1.x, r1.y, r1.width - gh, r1.height - gh};
    }
}
}  // namespace

// The three type codes share one class. The name given here has to equal codingClassName().
void kivProcess::registerType() {
    objecttypes::addClass<kivProcess>("kivProcess", {
        {ObjectTypeCommonProcess, "Common process", LinkClassMaterial, true},
        {ObjectTypeDataProcess, "Data process", LinkClassData, true},
        {ObjectTypeLogisticsProcess, "Logistics Process", LinkClassMaterial, true},
    });
}

// The fields are set directly, not through setKivType, which would also mark the object unsaved.
void kivProcess::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeCommonProcess;
    gR_ = 10;
    gH_ = 10;
}

void kivProcess::setKivType(int32_t t) {
    // Each subtype has its own outline depth; other codes leave the shape alone.
    switch (t) {
        case ObjectTypeCommonProcess: kivType_ = t; gR_ = 10; gH_ = 10; break;
        case ObjectTypeDataProcess: kivType_ = t; gR_ = 10; gH_ = 0; break;
        case ObjectTypeLogisticsProcess: kivType_ = t; gR_ = 10; gH_ = 30; break;
        default: break;
    }
    // Reached for every code, including an unknown one that changed nothing.
    markUnsaved();
}

// Builds the closed outline clockwise from the top left. Most straight edges have no lineTo: they
// come from addArc joining the current point to the start of the next arc. For a common process of
// 200 x 100 with gr = gh = 10, the top right corner is cut from about (187, 3) to (197, 13). The
// lower left corner is cut the same way, which gives the look of a solid block.
Path kivProcess::outlinePath(int32_t type, const Rect& r, double gr, double gh) {
    Path p;
    if (type == ObjectTypeDataProcess) {
        p.addRoundedRect(r, gr);
        return p;
    }
    const double x = r.x, y = r.y, R = r.x + r.width, B = r.y + r.height;
    p.moveTo(x + gr, y);
    if (type == ObjectTypeLogisticsProcess) {
        // A logistics outline cuts this corner in two slopes, with the bend about half of gh in
        // from the right and half of gh down, where the second upright inner edge begins.
        p.addArc(R - gr - 1.5 * gh, y + gr, gr, -std::numbers::pi / 2, -std::numbers::pi / 3, 0);
        p.addArc(R - 0.7933 * gr - 0.5 * gh, y + 0.6 * gr + 0.5 * gh, gr, -std::numbers::pi / 3, -std::numbers::pi / 4, 0);
    } else {
        p.addArc(R - gr - gh, y + gr, gr, -std::numbers::pi / 2, -std::numbers::pi / 4, 0);
    }
    p.addArc(R - gr, y + gr + gh, gr, -std::numbers::pi / 4, 0, 0);
    p.lineTo(R, B - gr);
    p.addArc(R - gr, B - gr, gr, 0, std::numbers::pi / 2, 0);
    p.addArc(x + gr + gh, B - gr, gr, std::numbers::pi / 2, 3 * std::numbers::pi / 4, 0);
    p.addArc(x + gr, B - gr - gh, gr, 3 * std::numbers::pi / 4, std::numbers::pi, 0);
    p.lineTo(x, y + gr);
    p.addArc(x + gr, y + gr, gr, std::numbers::pi, 3 * std::numbers::pi / 2, 0);
    p.close();
    return p;
}

void kivProcess::draw(Context& ctx, const Rect& r) {
    const int32_t state = timingState();
    ctx.save();
    setStrokeColor(stateStrokeColorID(state), ctx);
    const double gr = gR_, gh = gH_;
    drawOutline(ctx, outlinePath(kivType_, r, gr, gh), state, platform::gfx::LineCap::Butt);

    const Rect r1{r.x + 1, r.y + 1, r.width - 2, r.height - 2};
    ctx.setLineWidth(1);
    Path inner;
    if (kivType_ == ObjectTypeCommonProcess) inner.addRoundedRect(Rect{r1.x, r1.y, r1.width - gh, r1.height - gh}, gr);
    if (kivType_ == ObjectTypeLogisticsProcess) addLogisticsInner(inner, r1.x, r1.y, r1.width, r1.height, gr, gh, r1.y + 3);
    // 0.293 is 1 - cos 45 degrees, the distance from a square corner to the middle of its rounding
    // along each axis. With gr = 10 the cross ends 2.93 in, on the arc itself.
    if (state == TimingStateFailed) addCross(inner, failedArea(kivType_, r1, gh), 0.293 * gr);
    ctx.beginPath();
    ctx.addPath(inner);
    ctx.stroke();
    if (kivType_ == ObjectTypeLogisticsProcess) {
        const double R1 = r1.x + r1.width, B1 = r1.y + r1.height;
        setFillColor(stateStrokeColorID(state), ctx);
        // The wheels are centred on the bottom line, so half of each hangs below the body. With gh
        // = 30 they are 20 x 10, and the left one starts 40 in, clear of the cut corner.
        ctx.fillEllipse(Rect{R1 - gh, B1 - gh / 6, 2 * gh / 3, gh / 3});
        ctx.fillEllipse(Rect{r1.x + 4 * gh / 3, B1 - gh / 6, 2 * gh / 3, gh / 3});
    }
    // drawCompleteBonus writes in the current fill colour, which may still be the object's own
    // colour or that of the wheels.
    setFillColor(ctBaseText, ctx);
    drawCompleteBonus(ctx, r);
    drawContent(ctx, contentRectFor(r));
    ctx.restore();
}

void kivProcess::drawPreview(Context& ctx, const platform::Point& at, double k, const platform::Point& s) {
    const Rect r{std::round(at.x + (rect_.x - s.x) * k), std::round(at.y + (rect_.y - s.y) * k),
                 std::round(rect_.width * k), std::round(rect_.height * k)};
    // The factor 1.7 exaggerates radius and depth, and the minimums keep them visible: at k = 0.1
    // a radius of 10 becomes 2 and a depth of 10 becomes 3. Zero stays zero, so a data process
    // gets no depth.
    double rr = std::round(gR_ * k * 1.7);
    if (rr > 0 && rr < 2) rr = 2;
    double d = kivType_ == ObjectTypeLogisticsProcess ? std::round(gH_ * k) : std::round(gH_ * k * 1.7);
    if (d > 0 && d < 3) d = 3;
    const int32_t state = timingState();
    ctx.save();
    drawPreviewOutline(ctx, outlinePath(kivType_, r, rr, d), state, platform::gfx::LineCap::Butt);
    ctx.setLineWidth(0.5);
    Path inner;
    if (kivType_ == ObjectTypeCommonProcess) inner.addRoundedRect(Rect{r.x, r.y, r.width - d, r.height - d}, rr);
    if (kivType_ == ObjectTypeLogisticsProcess) addLogisticsInner(inner, r.x, r.y, r.width, r.height, rr, d, r.y + 0.5);
    if (state == TimingStateFailed) addCross(inner, failedArea(kivType_, r, d), 0.293 * rr);
    ctx.beginPath();
    ctx.addPath(inner);
    ctx.stroke();
    if (kivType_ == ObjectTypeLogisticsProcess) {
        ctx.save();
        ctx.setFillColor(ctx.strokeColor());
        ctx.fillEllipse(Rect{r.x + r.width - 1.5 * d, r.y + r.height - 0.25 * d, d, 0.5 * d});
        ctx.fillEllipse(Rect{r.x + 5 * d / 3, r.y + r.height - 0.25 * d, d, 0.5 * d});
        ctx.restore();
    }
    drawDrillDownInPreview(ctx, Rect{r.x + 1, r.y + 1, r.width - d - 2, r.height - d - 2}, k);
    ctx.restore();
}

Rect kivProcess::contentRectFor(const Rect& r) {
    const float c = 0.6f * gR_;
    Rect out{r.x + c, r.y + 0.7 * static_cast<double>(c), r.width - 2 * c - gH_, r.height - 2 * c - gH_};
    // The logistics front face ends 1.5 gH_ from the right edge, so another half is taken off: its
    // content is 57 narrower than r, against 22 for a common process.
    if (kivType_ == ObjectTypeLogisticsProcess) out.width -= gH_ / 2;
    return out;
}

// A press on either end knob of the timing bar sets progress to 0 or 1. Each 24-point square is
// centred on the knob drawn by kivObject::drawTiming. On a bar narrower than 36 the squares
// overlap and the left one wins. Objects with a drill-down or without timing refuse the press and
// return false.
bool kivProcess::setProgressByPoint(const platform::Point& p, const Rect& r) {
    if (haveDrillDown() || !timing()) return false;
    const Rect t = timingRectFor(r);
    if (Rect{t.x - 7, t.y + 8, 24, 24}.contains(p)) {
        setProgress(0);
        return true;
    }
    if (Rect{t.x + t.width - 19, t.y + 8, 24, 24}.contains(p)) {
        setProgress(1);
        return true;
    }
    return false;
}

void kivProcess::drawIcon(Context& ctx, const Rect& r) {
    if (haveDrillDown()) kivObject::drawIcon(ctx, r);
    else kivIconView::drawIcon(iconProcess, ctx, r);
}

bool kivProcess::isDrillDownPress(const platform::Point& p) {
    if (!haveDrillDown()) return false;
    // Shifts the 40 x 40 press area left by the depth, so it stays at the top right of the front
    // face. It is measured from rect_, not from a rectangle passed in.
    const double d = kivType_ == ObjectTypeLogisticsProcess ? 1.5 * gH_ : gH_;
    return Rect{rect_.x + rect_.width - d - 30, rect_.y, 40, 40}.contains(p);
}
