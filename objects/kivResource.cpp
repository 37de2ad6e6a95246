/*
 * Draws resource objects (plain boxes, documents with a folded corner and packs with slats) and
 * handles the check box that completes them. The type code sets the depth gH_ and the fold size
 * gR_, and both outline and inner lines are computed from these. Full drawing and preview run the
 * same steps with different insets: base outline, inner lines, content or drill-down mark, and the
 * fold last. The timing strip is cut from the bottom of the content area, and the press area is
 * cut from that strip, so a change to the content area moves all of them.
 */
#include "objects/kivResource.h"

#include <cmath>

#include "core/ObjectTypes.h"
#include "execution/kivTiming.h"
#include "objects/ColorIdentifiers.h"
#include "objects/kivIconView.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"

// Five type codes share one class. The two registered with LinkClassData are the ones setKivType
// gives no depth.
void kivResource::registerType() {
    objecttypes::addClass<kivResource>("kivResource", {
        {ObjectTypeCommonResource, "Common resource", LinkClassMaterial, true},
        {ObjectTypeDataResource, "Data resource", LinkClassData, true},
        {ObjectTypeDocument, "Document", LinkClassMaterial, true},
        {ObjectTypeDataDocument, "Data Document", LinkClassData, true},
        {ObjectTypeResourcePack, "Resource pack", LinkClassMaterial, true},
    });
}

void kivResource::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeCommonResource;
    gH_ = 20;
}

// gR_ is the size of the folded corner here, not a rounding radius, so types without a fold have
// 0. An unknown code leaves the shape as it was but still marks the object unsaved.
void kivResource::setKivType(int32_t t) {
    switch (t) {
        case ObjectTypeCommonResource: kivType_ = t; gR_ = 0; gH_ = 20; break;
        case ObjectTypeDataResource: kivType_ = t; gR_ = 0; gH_ = 0; break;
        case ObjectTypeDocument: kivType_ = t; gR_ = 20; gH_ = 10; break;
        case ObjectTypeDataDocument: kivType_ = t; gR_ = 20; gH_ = 0; break;
        case ObjectTypeResourcePack: kivType_ = t; gR_ = 0; gH_ = 25; break;
        default: break;
    }
    markUnsaved();
}


using platform::Rect;
using platform::gfx::Context;
using platform::gfx::Path;

namespace {

// Each call starts a new subpath, so several separate lines can be gathered in one Path and
// stroked together. Outlines pass close = true, inner lines stay open.
void poly(Path& p, std::initializer_list<platform::Point> pts, bool close) {
    bool first = true;
    for (const auto& q : pts) {
        if (first) p.moveTo(q.x, q.y); else p.lineTo(q.x, q.y);
        first = false;
    }
    if (close) p.close();
}

// Boxes with depth are cut at 45 degrees at the top right and bottom left. A document adds the
// fold to the top cut: at 200 x 100 with gr = 20 and gh = 10 it runs from (170, 0) to (200, 30),
// while the lower one runs from (10, 100) to (0, 90).
Path resourceOutline(int32_t type, const Rect& r, double gr, double gh) {
    const double x = r.x, y = r.y, R = r.x + r.width, B = r.y + r.height;
    Path p;
    switch (type) {
        case ObjectTypeDataResource: p.addRect(r); break;
        case ObjectTypeDataDocument: poly(p, {{x, y}, {R - gr, y}, {R, y + gr}, {R, B}, {x, B}}, true); break;
        case ObjectTypeDocument:
            poly(p, {{x, y}, {R - gh - gr, y}, {R, y + gh + gr}, {R, B}, {x + gh, B}, {x, B - gh}}, true);
            break;
        default: poly(p, {{x, y}, {R - gh, y}, {R, y + gh}, {R, B}, {x + gh, B}, {x, B - gh}}, true); break;
    }
    return p;
}

// Slats of a pack along one face: n = whole(length) / `unit` when whole(length) reaches
// `minimum`; lines for i = 1 ... n - 1.
int slatCount(double length, double unit, double minimum) {
    // The minimum of 60 with a unit of 30 means at least two slats, hence one line. A face 175
    // long gives 5 slats and 4 lines; one of 59 gives none.
    const double whole = std::floor(length);
    if (whole < minimum) return 0;
    return static_cast<int>(std::floor(whole / unit));
}

// Inner lines of a type (and its failed cross) in r; `preview` drops the 1-point insets of
// the document's sheets and uses the preview's slat rule with scale k.
Path innerFor(int32_t type, const Rect& r, double gr, double gh, bool failed, bool preview, double k) {
    const double x = r.x, y = r.y, w = r.width, h = r.height, R = x + w, B = y + h;
    Path p;
    switch (type) {
        case ObjectTypeDataResource:
            if (failed) poly(p, {{x, y}, {R, B}}, false), poly(p, {{R, y}, {x, B}}, false);
            break;
        case ObjectTypeCommonResource:
        case ObjectTypeResourcePack: {
            // The edges of the front face, then the edge from its lower right corner to the outer
            // corner; together with the outline they make the box look solid.
            poly(p, {{R - gh, y}, {R - gh, B - gh}, {x, B - gh}}, false);
            poly(p, {{R - gh, B - gh}, {R, B}}, false);
            if (type == ObjectTypeResourcePack) {
                int n, m;
                if (preview) {
                    // The slat unit shrinks with the preview: a face 31 wide at k = 0.2 gives 31 /
                    // 6, so 5 slats. Below a depth of 5 the side faces are too thin for slats and
                    // get none.
                    n = gh >= 5 ? static_cast<int>(std::floor(std::floor(w - gh) / (30 * k))) : 0;
                    m = gh >= 5 ? static_cast<int>(std::floor(std::floor(h - gh) / (30 * k))) : 0;
                    if (n < 2) n = 0;
                    if (m < 2) m = 0;
                } else {
                    n = slatCount(w - gh, 30, 60);
                    m = slatCount(h - gh, 30, 60);
                }
                for (int i = 1; i < n; ++i) {
                    // Spreads the lines evenly instead of every 30 points. With a front face 175
                    // wide and 5 slats they are 34.8 apart, the first at x + 35.8.
                    const double sx = x + i * (w - gh - 1) / n + 1;
                    poly(p, {{sx, B - gh}, {sx + gh, B}}, false);
                }
                for (int j = 1; j < m; ++j) {
                    const double sy = y + j * (h - gh - 1) / m + 1;
                    poly(p, {{R - gh, sy}, {R, sy + gh}}, false);
                }
                // Two lines at one and two thirds of the depth divide the side faces into three
                // layers. Their ends lie on the slanted cuts of the outline.
                poly(p, {{x + gh / 3, B - 2 * gh / 3}, {R - 2 * gh / 3, B - 2 * gh / 3}, {R - 2 * gh / 3, y + gh / 3}},
                     false);
                poly(p, {{x + 2 * gh / 3, B - gh / 3}, {R - gh / 3, B - gh / 3}, {R - gh / 3, y + 2 * gh / 3}}, false);
            }
            if (failed) poly(p, {{x, y}, {R - gh, B - gh}}, false), poly(p, {{R - gh, y}, {x, B - gh}}, false);
            break;
        }
        case ObjectTypeDataDocument:
            // The second stroke starts at the middle of the fold's slanted edge, since the square
            // corner is cut away there. With gr = 20 that is 10 in and 10 down.
            if (failed) poly(p, {{x, y}, {R, B}}, false), poly(p, {{R - gr / 2, y + gr / 2}, {x, B}}, false);
            break;
        case ObjectTypeDocument: {
            // The right edge of the front sheet stops at y + gr, where the fold begins.
            poly(p, {{x, B - gh}, {R - gh, B - gh}, {R - gh, y + gr}}, false);
            if (preview) {
                auto sheet = [&](double o) {
                    poly(p, {{x + gh - o, B - o}, {R - o, B - o}, {R - o, y + gr + gh - o}}, false);
                };
                // Two sheets behind the front one need a depth of at least 6 to stay apart; a
                // thinner preview shows one in the middle. A depth of 10 becomes 7 at k = 0.4 and
                // gives two, but 3 at k = 0.2 and gives one.
                if (gh >= 6) {
                    sheet(2 * gh / 3);
                    sheet(gh / 3);
                } else {
                    sheet(gh / 2);
                }
            } else {
                // With gh = 10 the step t is 3, so the bottom edges of the rear sheets lie 7 and 4
                // above the outer edge.
                const double t = static_cast<float>((gh - 1) / 3);
                poly(p, {{x + gh - 2 * t, B - 2 * t - 1}, {R - 2 * t - 1, B - 2 * t - 1}, {R - 2 * t - 1, y + gr + gh - 2 * t - 1}},
                     false);
                poly(p, {{x + gh - t, B - t - 1}, {R - t - 1, B - t - 1}, {R - t - 1, y + gr + gh - t}}, false);
            }
            if (failed)
                poly(p, {{x, y}, {R - gh, B - gh}}, false), poly(p, {{R - gr / 2 - gh, y + gr / 2}, {x, B - gh}}, false);
            break;
        }
        default: break;
    }
    return p;
}

bool hasFoldedCorner(int32_t type) { return type == ObjectTypeDocument || type == ObjectTypeDataDocument; }

}  // namespace

void kivResource::draw(Context& ctx, const Rect& r) {
    const int32_t state = timingState();
    ctx.save();
    ctx.setLineCap(platform::gfx::LineCap::Square);
    setStrokeColor(stateStrokeColorID(state), ctx);
    drawOutline(ctx, resourceOutline(kivType_, r, gR_, gH_), state, platform::gfx::LineCap::Square);
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.addPath(innerFor(kivType_, r, gR_, gH_, state == TimingStateFailed, false, 1));
    ctx.stroke();
    // The bonus text takes the current fill colour, and drawOutline may have left the object's own
    // colour there.
    setFillColor(ctBaseText, ctx);
    drawCompleteBonus(ctx, r);
    // Written out here, but the same area as contentRectFor, from which the timing strip and its
    // press area are derived; change both together.
    drawContent(ctx, Rect{r.x + 6, r.y + 4.2, r.width - 12 - gH_, r.height - 12 - gH_});
    // The fold is painted after the content so that it covers anything reaching under it. It keeps
    // the state's fill even if the object has its own colour. Closing the path draws the slanted
    // side.
    if (hasFoldedCorner(kivType_)) {
        const double R = r.x + r.width, y = r.y;
        setFillColor(stateFillColorID(state), ctx);
        ctx.setLineWidth(1);
        ctx.beginPath();
        ctx.moveTo(R - gR_ - gH_ + 1, y + 1);
        ctx.lineTo(R - gR_ - gH_ + 1, y + gR_ - 1);
        ctx.lineTo(R - gH_ - 1, y + gR_ - 1);
        ctx.closePath();
        ctx.fillStroke();
    }
    ctx.restore();
}

void kivResource::drawPreview(Context& ctx, const platform::Point& at, double k, const platform::Point& s) {
    const Rect r{std::round(at.x + (rect_.x - s.x) * k), std::round(at.y + (rect_.y - s.y) * k),
                 std::round(rect_.width * k), std::round(rect_.height * k)};
    // Depth and fold are exaggerated by 1.7 and kept at 3 or more: at k = 0.1 a depth of 20 gives
    // 3, and one of 10 rounds to 2 and is raised to 3. Values that are or round to 0 stay 0, so
    // flat types stay flat.
    auto scaled = [&](double v) {
        double out = std::round(v * k * 1.7);
        return out > 0 && out < 3 ? 3.0 : out;
    };
    const double d = scaled(gH_), rr = scaled(gR_);
    const int32_t state = timingState();
    ctx.save();
    drawPreviewOutline(ctx, resourceOutline(kivType_, r, rr, d), state, platform::gfx::LineCap::Square);
    ctx.setLineWidth(0.5);
    ctx.beginPath();
    ctx.addPath(innerFor(kivType_, r, rr, d, state == TimingStateFailed, true, k));
    ctx.stroke();
    drawDrillDownInPreview(ctx, Rect{r.x + 1, r.y + 1, r.width - d - 2, r.height - d - 2}, k);
    // As in draw, the fold comes last, here over the drill-down mark.
    if (hasFoldedCorner(kivType_)) {
        const double R = r.x + r.width;
        setFillColor(stateFillColorID(state), ctx);
        ctx.beginPath();
        ctx.moveTo(R - rr - d, r.y);
        ctx.lineTo(R - rr - d, r.y + rr);
        ctx.lineTo(R - d, r.y + rr);
        ctx.closePath();
        ctx.fillStroke();
    }
    ctx.restore();
}

Rect kivResource::contentRectFor(const Rect& r) {
    return Rect{r.x + 6, r.y + 4.2, r.width - 12 - gH_, r.height - 12 - gH_};
}

// The strip takes the bottom 24 points of the content area. For a 200 x 100 common resource the
// content is 168 x 68 and the strip starts at (6, 48.2).
Rect kivResource::timingRectFor(const Rect& r) {
    const Rect c = contentRectFor(r);
    return Rect{c.x, c.y + c.height - 24, c.width, 24};
}

Rect kivResource::timingForcedRectFor(const Rect& r) {
    const Rect t = timingRectFor(r);
    // Centred on the check box of drawResourceTiming with 7 points to spare on each side: for a
    // strip 168 wide at x = 6 the box spans 154 to 172 and the press area 147 to 179.
    return Rect{t.x + t.width - 27, t.y - 1, 32, 32};
}

bool kivResource::setProgressByPoint(const platform::Point& p, const Rect& r) {
    auto t = timing();
    if (haveDrillDown() || !t || !timingForcedRectFor(r).contains(p)) return false;
    // Works as a switch: exactly 0 becomes 1, and any other value, such as 0.4, goes back to 0.
    setProgress(t->progress() == 0 ? 1.0f : 0.0f);
    return true;
}

// Replaces the base class's progress bar with the date and check box, which is what
// setProgressByPoint above expects to find in the strip.
void kivResource::drawTiming(Context& ctx, const Rect& r) { drawResourceTiming(ctx, r); }

void kivResource::drawIcon(Context& ctx, const Rect& r) {
    // The base version draws nothing without a drill-down, so the resource icon is chosen here.
    if (haveDrillDown()) kivObject::drawIcon(ctx, r);
    else kivIconView::drawIcon(iconResource, ctx, r);
}
