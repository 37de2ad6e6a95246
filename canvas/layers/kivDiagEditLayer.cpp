/*
 * Paints the edited object, selection and link, each in its own coordinate mapping. An object or a
 * selection is shifted so that its frame starts at (30, 30) in this layer, while a link is drawn
 * at its diagram position by undoing the layer's own origin. The canvas's edit mode decides what
 * appears: list order dragging draws nothing, view mode leaves out the object and the selection,
 * and link editing or deleting adds handles to the link. No state is kept here; everything is read
 * from the parent on each draw.
 */
#include "canvas/layers/kivDiagEditLayer.h"

#include <cmath>

#include "canvas/layers/CanvasLayerHost.h"
#include "canvas/layers/EditPalette.h"
#include "canvas/layers/kivDiagObjectLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "objects/kivGroup.h"
#include "platform/graphics/Context.h"

using platform::Rect;
namespace ep = editpalette;

namespace {

// A segment at least this long (|dx| + |dy|) can be split; the touch handling uses the same bound.
constexpr double kEditSplitLength = 80;

// The dashed boxes that invite typing an empty name or description.
void strokeEmptyTextBoxes(platform::gfx::Context& ctx, kivObject& obj) {
    // A missing text and an empty one count alike. A box is stroked only if it stays higher than
    // 15 after trimming, so a name area 16 high gets none and one 17 high does.
    const bool noName = !obj.name() || obj.name()->empty();
    const auto desc = obj.description();
    const bool noDesc = !desc || desc->empty();
    if (!noName && !noDesc) return;
    ctx.setLineWidth(1);
    ctx.setStrokeColor(ep::previewBlue());
    ep::dash(ctx);
    if (noName) {
        const Rect r = obj.nameRect();
        if (r.height - 1 > 15) ctx.strokeRect(Rect{r.x, r.y + 1, r.width, r.height - 1});
    }
    if (noDesc) {
        const Rect r = obj.descriptionRect();
        if (r.height - 2 > 15) ctx.strokeRect(Rect{r.x, r.y + 2, r.width, r.height - 2});
    }
    // The dash is switched off again because the caller goes on drawing in the same saved graphics
    // state.
    ep::noDash(ctx);
}

}  // namespace

void kivDiagEditLayer::drawRect(platform::gfx::Context& ctx, const Rect& dirty) {
    if (parent() == nullptr) return;
    CanvasLayerHost& canvas = *parent();
    const int32_t mode = canvas.editMode();
    if (mode == EditModeListOrderDrag) return;
    const bool deleting = mode == EditModeDelete;

    ctx.save();
    // How far the drawing below is shifted against this layer's own coordinates.
    double shiftX = 0, shiftY = 0;
    if (const auto& obj = canvas.editedObject(); obj && mode != EditModeView) {
        const Rect fr = obj->frameRect();
        // With fr.x = 200 the shift is -170, so the frame's left side lands at 30. shiftX and
        // shiftY repeat each translation, as the selection below needs the total to convert the
        // dirty area.
        ctx.translate(30 - fr.x, 30 - fr.y);
        shiftX += 30 - fr.x;
        shiftY += 30 - fr.y;
        // The group's area or the purple halo is painted before the object, so that it lies
        // underneath. A group never gets the halo.
        if (obj->kivType() == ObjectTypeGroup) {
            if (auto* group = dynamic_cast<kivGroup*>(obj.get()); group != nullptr && canvas.diagramm())
                group->drawArea(ctx, canvas.diagramm()->activeLayer());
        } else if (canvas.isDragSignificant() && mode != EditModeQuickLink) {
            ctx.setFillColor(ep::haloPurple());
            ctx.fillRect(ep::grownBy(obj->rect(), 20));
        }
        ctx.setLineCap(platform::gfx::LineCap::Square);
        obj->draw(ctx);
        if (mode != EditModeHandleDrag) strokeEmptyTextBoxes(ctx, *obj);
    }
    if (const auto& set = canvas.editedSet(); set && mode != EditModeView) {
        const Rect sf = set->selectFrame();
        ctx.translate(30 - sf.x, 30 - sf.y);
        shiftX += 30 - sf.x;
        shiftY += 30 - sf.y;
        // Only what meets the area being drawn: a large selection is mostly off the screen.
        set->draw(ctx, Rect{dirty.x - shiftX, dirty.y - shiftY, dirty.width, dirty.height}, kivDiagObjectLayer::kDirtyMargin);
    }
    ctx.restore();

    const auto& link = canvas.editedLink();
    if (!link) return;
    ctx.save();
    const Rect own = frame();
    ctx.translate(-own.x, -own.y);
    link->draw(ctx);
    if (mode == EditModeLinkEdit || deleting) {
        const kivLinkPoint* pts = link->points();
        // Without a point array the count is taken as 0, so both loops below are skipped.
        const int64_t n = pts != nullptr ? link->count() : 0;
        ctx.setLineWidth(4);
        ctx.setStrokeColor(ep::handleColor(deleting));
        ctx.setFillColor(ep::handleWhite());
        ctx.beginPath();
        for (int64_t i = 0; i < n; ++i) ep::addCircle(ctx, pts[i].point.x, pts[i].point.y, 20);
        ctx.fillStroke();
        // The split crosses need a path of their own, since they are stroked over the filled
        // circles and must not be filled with them.
        ctx.beginPath();
        for (int64_t i = 1; i < n; ++i) {
            const auto a = pts[i - 1].point, b = pts[i].point;
            // From (100, 100) to (140, 130) the length is 40 + 30 = 70 and no cross appears; to
            // (160, 130) it is 90, and a cross is centred on (130, 115).
            if (std::fabs(b.x - a.x) + std::fabs(b.y - a.y) < kEditSplitLength) continue;
            const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
            ctx.moveTo(mx - 10, my - 10);
            ctx.lineTo(mx + 10, my + 10);
            ctx.moveTo(mx + 10, my - 10);
            ctx.lineTo(mx - 10, my + 10);
        }
        ctx.stroke();
    }
    ctx.restore();
}

bool kivDiagEditLayer::drawsEditedObjects() const { return true; }
