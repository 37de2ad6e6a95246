/*
 * Draws one diagram layer in two stages. planFor gathers what lies near the dirty rectangle into
 * lists without drawing anything, and drawRect then paints those lists from back to front:
 * keep-out zones, group areas, objects with their link strips, links. The plan holds plain
 * pointers into the diagram, so it is made and used up within one pass. The canvas's edit mode and
 * edited items decide what is left out.
 */
#include "canvas/layers/kivDiagObjectLayer.h"

#include <algorithm>

#include "canvas/layers/CanvasLayerHost.h"
#include "canvas/layers/kivDiagEditLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/ColorIdentifiers.h"
#include "objects/kivGroup.h"
#include "platform/graphics/Context.h"

using platform::Rect;

namespace {

// Whether two rectangles overlap or touch: a straight link's bounds may have no height and
// still lie in the dirty area.
bool meets(const Rect& a, const Rect& b) {
    // Standardizing first puts min before max, so a rectangle with negative width or height still
    // compares correctly.
    const Rect s = a.standardized(), t = b.standardized();
    return s.minX() <= t.maxX() && s.maxX() >= t.minX() && s.minY() <= t.maxY() && s.maxY() >= t.minY();
}

// The origin moves out by the margin and the size gains it twice: {10, 10, 100, 50} grown by 20
// becomes {-10, -10, 140, 90}.
Rect grown(const Rect& r, double by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

}  // namespace

void kivDiagObjectLayer::setActiveLayer(int64_t layer) {
    if (layer == activeLayer_) return;
    activeLayer_ = layer;
    setNeedsDisplay();
}

std::vector<Rect> kivDiagObjectLayer::linkTargetStrips(kivObject& obj) {
    const Rect r = obj.rect();
    const double gR = obj.gR(), gH = obj.gH(), d = kLinkStripDepth;
    // gH shifts the bottom and right strips against the top and left ones. For a 200 x 100 object
    // at 0,0 with gR 10 and gH 20, the top strip spans x 10 to 170 and the bottom one x 30 to 190,
    // both 30 deep.
    const Rect bottom{r.x + gR + gH, r.y + r.height - d, r.width - 2 * gR - gH, d};
    // Links leave a decision point downwards only.
    if (obj.kivType() == ObjectTypeDecisionPoint) return {bottom};
    return {
        Rect{r.x + gR, r.y, r.width - 2 * gR - gH, d},
        Rect{r.x, r.y + gR, d, r.height - 2 * gR - gH},
        Rect{r.x + r.width - d, r.y + gR + gH, d, r.height - 2 * gR - gH},
        bottom,
    };
}

kivDiagObjectLayer::Plan kivDiagObjectLayer::planFor(const Rect& dirty) const {
    Plan plan;
    if (parent() == nullptr || !parent()->diagramm()) return plan;
    CanvasLayerHost& canvas = *parent();
    kivDiagramm& d = *canvas.diagramm();
    const Rect dr = d.rect();
    const double inset = CanvasLayerHost::kDrawingInset;
    // The footer's height comes off the bottom only: a 300 high diagram with an inset of 2 and a
    // footer of 20 leaves 300 - 4 - 20 = 276.
    plan.clip = Rect{dr.x + inset, dr.y + inset, dr.width - 2 * inset, dr.height - 2 * inset - d.footerHeight()};
    const Rect g = grown(dirty, kDirtyMargin);
    const int32_t mode = canvas.editMode();
    const bool onActive = d.activeLayer() == activeLayer_;
    // Edited objects are left to the edit layer only when it draws them.
    const bool editLayerDraws = canvas.editLayer() && canvas.editLayer()->drawsEditedObjects();

    // The members and links near the dirty area, in the diagram's order, from its indexes;
    // every member and link when an index cannot answer.
    std::vector<kivObject*> objects;
    // The search reaches 30 beyond the dirty area, 10 for the margin and 20 for the keep-out zone,
    // since a zone can reach into the area while its object lies outside. The loops below test
    // each candidate exactly.
    if (!d.objectsNear(grown(g, kKeepOutMargin), objects)) {
        objects.clear();
        for (const auto& o : d.kivObjects()) objects.push_back(o.get());
    }
    std::vector<kivLink*> links;
    if (!d.linksNear(g, links)) {
        links.clear();
        for (const auto& l : d.kivLinks()) links.push_back(l.get());
    }
    // Zones show only during a real drag, and the dragged objects get none, as the zones mark what
    // they should stay clear of.
    if (canvas.isDragSignificant() && (mode == EditModeObjectSelected || mode == EditModeHandleDrag)) {
        for (kivObject* o : objects) {
            if (!o->isInLayer(activeLayer_) || o->kivType() == ObjectTypeGroup || canvas.isObjectInEdit(o)) continue;
            if (meets(grown(o->rect(), kKeepOutMargin), g)) plan.keepOut.push_back(o);
        }
    }
    // Groups get a pass of their own so that their areas lie behind every object, even one that
    // comes earlier in the diagram's order. The same group can enter the objects list below as
    // well.
    for (kivObject* o : objects) {
        if (o->kivType() != ObjectTypeGroup || !o->isInLayer(activeLayer_) || !meets(o->frameRect(), g)) continue;
        if (canvas.isObjectInEdit(o) && onActive && mode != EditModeView && editLayerDraws) continue;
        plan.groupAreas.push_back(o);
    }
    for (kivObject* o : objects) {
        if (!o->isInLayer(activeLayer_) || !meets(o->frameRect(), g)) continue;
        // An object in edit counts as edited only on the active layer; a view of another layer
        // treats it like the rest.
        const bool edited = canvas.isObjectInEdit(o) && onActive;
        // The edit layer draws the moving copy.
        if (edited && mode != EditModeView && editLayerDraws) continue;
        // In every edit mode hidden objects show, so they can be reached.
        if (!edited && mode == EditModeView && o->isHidden()) continue;
        plan.objects.push_back(o);
        // Link targets are a subset of the drawn objects, in the same order; drawRect relies on
        // this when it looks each one up.
        if (o->kivType() != ObjectTypeGroup && mode == EditModeNewLink) plan.linkTargets.push_back(o);
    }
    for (kivLink* l : links) {
        if (static_cast<int64_t>(l->layer()) != activeLayer_ || !meets(l->bounds(), g)) continue;
        if (canvas.isLinkInEdit(l)) continue;
        if (mode == EditModeView && l->isHidden()) continue;
        plan.links.push_back(l);
    }
    return plan;
}

void kivDiagObjectLayer::drawRect(platform::gfx::Context& ctx, const Rect& dirty) {
    if (parent() == nullptr || !parent()->diagramm()) return;
    kivDiagramm& d = *parent()->diagramm();
    // The regions lie under the clip: they reach the diagram's border.
    d.vorPathDraw(ctx, activeLayer_, dirty);
    ColorBuffer base{1, 1, 1, 1};
    kivObject::setColor(ctBaseFill, base);
    const Plan plan = planFor(dirty);
    ctx.save();
    ctx.clipToRect(plan.clip);
    // The zones go into one path with a single fill, so overlapping zones do not add up their
    // faint 0.03 alpha.
    if (!plan.keepOut.empty()) {
        ctx.setFillColor(platform::gfx::Color::rgba(0, 0, base[2], 0.03));
        ctx.beginPath();
        for (auto* o : plan.keepOut) ctx.addRect(grown(o->rect(), kKeepOutMargin));
        ctx.fill();
    }
    for (auto* o : plan.groupAreas) {
        if (auto* group = dynamic_cast<kivGroup*>(o)) group->drawArea(ctx, activeLayer_);
    }
    for (auto* o : plan.objects) {
        o->draw(ctx);
        // The strips are filled right after their own object, so they tint it, while objects later
        // in the list can still cover them.
        if (std::find(plan.linkTargets.begin(), plan.linkTargets.end(), o) == plan.linkTargets.end()) continue;
        ctx.setFillColor(platform::gfx::Color::rgba(0.5, 0, 0.8, 0.08));
        ctx.beginPath();
        for (const Rect& strip : linkTargetStrips(*o)) ctx.addRect(strip);
        ctx.fill();
    }
    for (auto* l : plan.links) l->draw(ctx);
    ctx.restore();
}
