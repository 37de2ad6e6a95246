/*
 * Keeps up to two vertical and two horizontal guide positions and paints them as lines during a
 * drag. The setters compare the dragged coordinates with the edges of the diagram's other objects,
 * store matches in the shared slots, request a redraw when a stored match changes, and fade the
 * whole layer in or out. drawRect later paints whatever the slots hold, so a slot left over from
 * another kind of drag would show up as a line.
 */
#include "canvas/layers/kivDiagEditGuidesLayer.h"

#include <cmath>

#include "canvas/layers/CanvasLayerHost.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "platform/graphics/Context.h"
#include "platform/ui/views/Animations.h"

using platform::Point;
using platform::Rect;

namespace {

// The bound is exclusive: for an edge at 100, a coordinate of 106 matches and 107 does not.
bool guideMatches(float edge, float coordinate) {
    return std::fabs(edge - coordinate) < kivDiagEditGuidesLayer::kGuideDistance;
}

}  // namespace

kivDiagEditGuidesLayer::kivDiagEditGuidesLayer(const Rect& frame) : CanvasLayer(frame) {
    setBackgroundColor(platform::gfx::Color::clear());
    setUserInteractionEnabled(false);
    setAlpha(0);
}

// A layer whose alpha is already 1 starts no new animation; setPointIndex can call this several
// times in one pass, once for each matching edge.
void kivDiagEditGuidesLayer::guidesOn() {
    if (alpha() == 1) return;
    platform::ui::Animations::animate(kGuideFade, [this] { setAlpha(1); });
}

void kivDiagEditGuidesLayer::guidesOff() {
    if (alpha() == 0) return;
    platform::ui::Animations::animate(kGuideFade, [this] { setAlpha(0); });
}

void kivDiagEditGuidesLayer::setX(double x) {
    // A single vertical edge uses only xGuides_[0], so the three slots that a corner, rectangle or
    // horizontal drag may have filled are emptied first.
    if (xGuides_[1] != 0 || yGuides_[0] != 0 || yGuides_[1] != 0) {
        xGuides_[1] = yGuides_[0] = yGuides_[1] = 0;
        setNeedsDisplay();
    }
    if (parent() != nullptr && parent()->diagramm()) {
        const auto& edited = parent()->editedObject();
        const float fx = static_cast<float>(x);
        for (const auto& o : parent()->diagramm()->kivObjects()) {
            if (o == edited) continue;
            const Rect r = o->rect();
            // The left edge is tried before the right and the first match wins, even when the
            // other is nearer: with edges at 100 and 105, x = 104 gives 100.
            for (const float edge : {static_cast<float>(r.x), static_cast<float>(r.x + r.width)}) {
                if (!guideMatches(edge, fx)) continue;
                if (xGuides_[0] != edge) {
                    xGuides_[0] = edge;
                    setNeedsDisplay();
                }
                guidesOn();
                return;
            }
        }
    }
    // Without a match xGuides_[0] keeps its last edge: only the alpha hides the line, and meeting
    // the same edge again needs no redraw.
    guidesOff();
}

// The mirror of setX: it fills only yGuides_[0], trying the top edge before the bottom.
void kivDiagEditGuidesLayer::setY(double y) {
    if (yGuides_[1] != 0 || xGuides_[0] != 0 || xGuides_[1] != 0) {
        yGuides_[1] = xGuides_[0] = xGuides_[1] = 0;
        setNeedsDisplay();
    }
    if (parent() != nullptr && parent()->diagramm()) {
        const auto& edited = parent()->editedObject();
        const float fy = static_cast<float>(y);
        for (const auto& o : parent()->diagramm()->kivObjects()) {
            if (o == edited) continue;
            const Rect r = o->rect();
            for (const float edge : {static_cast<float>(r.y), static_cast<float>(r.y + r.height)}) {
                if (!guideMatches(edge, fy)) continue;
                if (yGuides_[0] != edge) {
                    yGuides_[0] = edge;
                    setNeedsDisplay();
                }
                guidesOn();
                return;
            }
        }
    }
    guidesOff();
}

// Searches both axes independently and goes through all objects without stopping, so a later match
// overwrites an earlier one: at p.x = 101, edges at 100 and then 103 leave 103. It never fades the
// layer out, because the other slot may still hold a guide; setPoint and setRect decide that after
// their calls.
void kivDiagEditGuidesLayer::setPointIndex(const Point& p, int index) {
    const size_t i = index == 0 ? 0 : 1;
    bool xFound = false, yFound = false;
    auto store = [&](float& slot, float edge) {
        if (slot != edge) {
            slot = edge;
            setNeedsDisplay();
        }
        guidesOn();
    };
    if (parent() != nullptr && parent()->diagramm()) {
        const auto& edited = parent()->editedObject();
        const float px = static_cast<float>(p.x), py = static_cast<float>(p.y);
        for (const auto& o : parent()->diagramm()->kivObjects()) {
            if (o == edited) continue;
            const Rect r = o->rect();
            for (const float edge : {static_cast<float>(r.x), static_cast<float>(r.x + r.width)}) {
                if (!guideMatches(edge, px)) continue;
                store(xGuides_[i], edge);
                xFound = true;
            }
            for (const float edge : {static_cast<float>(r.y), static_cast<float>(r.y + r.height)}) {
                if (!guideMatches(edge, py)) continue;
                store(yGuides_[i], edge);
                yFound = true;
            }
        }
    }
    if (!xFound) xGuides_[i] = 0;
    if (!yFound) yGuides_[i] = 0;
}

void kivDiagEditGuidesLayer::setPoint(const Point& p) {
    if (xGuides_[1] != 0 || yGuides_[1] != 0) {
        xGuides_[1] = yGuides_[1] = 0;
        setNeedsDisplay();
    }
    setPointIndex(p, 0);
    if (xGuides_[0] == 0 && yGuides_[0] == 0) guidesOff();
}

void kivDiagEditGuidesLayer::setRect(const Rect& r) {
    setPointIndex(Point{r.x, r.y}, 0);
    setPointIndex(Point{r.x + r.width, r.y + r.height}, 1);
    // One matching edge at either corner is enough to keep the layer shown, so all four slots must
    // be empty before it fades.
    if (xGuides_[0] == 0 && xGuides_[1] == 0 && yGuides_[0] == 0 && yGuides_[1] == 0) guidesOff();
}

void kivDiagEditGuidesLayer::drawRect(platform::gfx::Context& ctx, const Rect&) {
    const Rect b = bounds();
    ctx.save();
    // The clip overrides the end points below: the lines are laid out to 2 short of the far side
    // but show only up to 12 short of it.
    ctx.clipToRect(b.inset(12, 12));
    ctx.setStrokeColor(platform::gfx::Color::rgba(0, 0, 0.7, 0.4));
    ctx.setLineWidth(1.5);
    ctx.setLineDash(0, {7, 7, 2, 7});
    ctx.beginPath();
    for (const float x : xGuides_) {
        if (x == 0) continue;
        ctx.moveTo(x, 44);
        ctx.lineTo(x, b.height - 2);
    }
    for (const float y : yGuides_) {
        if (y == 0) continue;
        ctx.moveTo(14, y);
        ctx.lineTo(b.width - 2, y);
    }
    ctx.stroke();
    ctx.setLineDash(0, {});
    ctx.restore();
}
