/*
 * Paints the feedback over whatever is being edited: frames, handles, drop and placement marks,
 * the preview of a quick link and the numbered order of the objects. drawRect picks the picture
 * from the host's edit mode and edited item, and its helpers read the rest from the host on each
 * redraw; the setters of isWrong_ and isDrop_ ask for a redraw themselves. Diagram coordinates are
 * shifted into the layer before painting, by the frame's origin or so that the edited rectangle
 * starts at 30 pt. The helpers that drawRect hands over to rely on its null check of the parent.
 */
#include "canvas/layers/kivDiagEditFrameLayer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "canvas/layers/CanvasLayerHost.h"
#include "canvas/layers/EditPalette.h"
#include "canvas/view/TouchMachine.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "objects/kivGroup.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Text.h"

using platform::Point;
using platform::Rect;
namespace ep = editpalette;

namespace {

// The drop icon: a rounded square with a down arrow, at R inset by 15 pt.
void drawDropIcon(platform::gfx::Context& ctx, const Rect& r) {
    // The icon has a fixed size and reaches from 15 to 55 pt inside the rectangle, so it sticks
    // out of a smaller one. Line width, colour and dash are left changed for the caller to
    // restore.
    const double sx = r.x + 15, sy = r.y + 15;
    ctx.setLineWidth(6);
    ctx.setStrokeColor(ep::dropWhite());
    ep::noDash(ctx);
    ctx.beginPath();
    ctx.addRoundedRect(Rect{sx, sy, 40, 40}, 3);
    ctx.moveTo(sx + 20, sy + 3);
    ctx.lineTo(sx + 20, sy + 27);
    ctx.moveTo(sx + 10, sy + 40.0 / 3);
    ctx.lineTo(sx + 20, sy + 30);
    ctx.lineTo(sx + 30, sy + 40.0 / 3);
    ctx.stroke();
}

// Null stands for both no object and an object that is not a group; callers use it as their test
// for a group.
kivGroup* asGroup(const std::shared_ptr<kivObject>& o) {
    return o && o->kivType() == ObjectTypeGroup ? dynamic_cast<kivGroup*>(o.get()) : nullptr;
}

// The point `by` pt from `from` towards `to` (`from` itself when they coincide).
Point towards(Point from, Point to, double by) {
    // From (0, 0) towards (30, 40) by 10 the length is 50 and the result (6, 8). The distance is
    // not capped, so a `by` above the length goes past `to`. Equal points return early, as the
    // division by the length would fail.
    const double dx = to.x - from.x, dy = to.y - from.y, len = std::hypot(dx, dy);
    if (len == 0) return from;
    return {from.x + dx / len * by, from.y + dy / len * by};
}

}  // namespace

void kivDiagEditFrameLayer::setIsWrong(bool v) {
    // Setting the same value again asks for no redraw.
    if (v == isWrong_) return;
    isWrong_ = v;
    setNeedsDisplay();
}

void kivDiagEditFrameLayer::setIsDrop(bool v) {
    if (v == isDrop_) return;
    isDrop_ = v;
    setNeedsDisplay();
}

void kivDiagEditFrameLayer::drawArrowHeadInPoint(const Point& p, platform::gfx::Context& ctx) {
    if (parent() == nullptr || !parent()->editedObject()) return;
    // Near the edited object, within 10 pt of its rectangle, a direction would say little, so a
    // plain 8 pt dot is drawn. Both shapes take the fill colour the caller has set, and `p` is in
    // diagram coordinates, so the context must be shifted already.
    const Rect r = parent()->editedObject()->rect();
    if (ep::grownBy(r, 10).contains(p)) {
        ctx.fillEllipse(Rect{p.x - 4, p.y - 4, 8, 8});
        return;
    }
    const Point c = r.center();
    const double dx = p.x - c.x, dy = p.y - c.y, len = std::hypot(dx, dy);
    if (len == 0) return;
    // (ux, uy) points from the object's centre to `p`, and (nx, ny) is perpendicular to it. For a
    // point straight to the right these are (1, 0) and (0, 1): the tip lies at p.x + 7 and the
    // base at p.x - 5, 5 pt to either side of p.y.
    const double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    ctx.beginPath();
    ctx.moveTo(p.x + 7 * ux, p.y + 7 * uy);
    ctx.lineTo(p.x - 5 * ux + 5 * nx, p.y - 5 * uy + 5 * ny);
    ctx.lineTo(p.x - 5 * ux - 5 * nx, p.y - 5 * uy - 5 * ny);
    ctx.closePath();
    ctx.fill();
}

void kivDiagEditFrameLayer::drawRect(platform::gfx::Context& ctx, const Rect& dirty) {
    if (parent() == nullptr) return;
    CanvasLayerHost& canvas = *parent();
    const int32_t mode = canvas.editMode();
    const auto& obj = canvas.editedObject();
    // The order of the tests matters. List ordering wins over any edited item, and view mode is
    // handled before the general object case, so that it shows the focus frame at most. A diagram
    // object in quick link mode fails the second test and falls through to the ordinary edit
    // frame.
    if (mode == EditModeListOrderDrag) {
        drawListOrder(ctx);
    } else if (obj && obj->kivType() != ObjectTypeDiagram && mode == EditModeQuickLink) {
        drawQuickLink(ctx);
    } else if (mode == EditModeView) {
        if (!obj || !isFocus_) return;
        const Rect e = canvas.editRect();
        ctx.save();
        // Puts the edited rectangle's corner at (30, 30) of the layer, whatever the layer's frame
        // is. With e.x = 200 the focus frame, 10 pt larger on each side, starts at 190 and lands
        // at 20.
        ctx.translate(30 - e.x, 30 - e.y);
        ctx.setLineWidth(4);
        ctx.setStrokeColor(ep::focusRed());
        ep::dash(ctx);
        ctx.beginPath();
        ctx.addRoundedRect(ep::grownBy(e, 10), 10);
        ctx.stroke();
        ctx.restore();
    } else if (obj || mode == EditModeNewObjectRect || canvas.isRectDrag()) {
        drawEditRect(ctx);
        drawDropTarget(ctx);
    } else if (canvas.editedSet()) {
        drawEditedSet(ctx, dirty);
        drawDropTarget(ctx);
    } else if (canvas.editedLink()) {
        drawEditedLink(ctx);
    }
}

void kivDiagEditFrameLayer::drawDropTarget(platform::gfx::Context& ctx) {
    // The host is asked for the pointed object only while a drop is possible; the outline is
    // painted after the edit frame and so lies over it.
    auto target = isDrop_ ? parent()->pointedObject() : nullptr;
    if (!target) return;
    const Rect own = frame();
    const Rect t = ep::grownBy(target->rect(), 10);
    ctx.save();
    ctx.translate(-own.x, -own.y);
    ep::noDash(ctx);
    ctx.setFillColor(ep::dropBlue());
    ctx.setStrokeColor(ep::handleBlue());
    ctx.setLineWidth(3);
    ctx.beginPath();
    ctx.addRoundedRect(t, 10);
    ctx.fillStroke();
    ctx.restore();
}

void kivDiagEditFrameLayer::drawQuickLink(platform::gfx::Context& ctx) {
    CanvasLayerHost& canvas = *parent();
    const auto& obj = canvas.editedObject();
    const Point a = canvas.ancorPoint();
    const Rect own = frame();
    ctx.save();
    ctx.translate(-own.x, -own.y);
    if (auto pointed = canvas.pointedObject()) {
        const Rect r = pointed->rect();
        // The pointer's place inside the pointed object chooses the halo: the area more than 30 pt
        // from the edges lights up as a whole, otherwise the four edge bands do.
        const Rect inner = r.inset(30, 30);
        ctx.setFillColor(ep::haloPurple());
        if (inner.contains(a)) {
            ctx.fillRect(inner);
        } else {
            // The top and left bands start at gR, the right and bottom ones gH further on, all
            // shortened by 2 * gR + gH. With width 200, gR 10 and gH 5 the top band runs from 10
            // to 185 and the bottom band from 15 to 190.
            const double gR = pointed->gR(), gH = pointed->gH();
            ctx.beginPath();
            ctx.addRect(Rect{r.x + gR, r.y, r.width - 2 * gR - gH, 30});
            ctx.addRect(Rect{r.x, r.y + gR, 30, r.height - 2 * gR - gH});
            ctx.addRect(Rect{r.x + r.width - 30, r.y + gR + gH, 30, r.height - 2 * gR - gH});
            ctx.addRect(Rect{r.x + gR + gH, r.y + r.height - 30, r.width - 2 * gR - gH, 30});
            ctx.fill();
        }
    }
    const Rect e = ep::grownBy(obj->rect(), 10);
    ctx.setLineWidth(2);
    ctx.setStrokeColor(ep::previewBlue());
    ctx.strokeRect(e);
    ctx.setLineWidth(1);
    ep::dash(ctx);
    ctx.save();
    // The clip keeps the dashed line from the object's centre out of the object and its frame, so
    // it seems to start at the frame. The inner save and restore end the clip before the target
    // rectangle is drawn; the dash was set outside them and still applies to it.
    ctx.beginPath();
    // The view's frame minus E: the bands above, left of, right of and below it.
    ctx.addRect(Rect{own.x, own.y, own.width, e.y - own.y});
    ctx.addRect(Rect{own.x, e.y, e.x - own.x, e.height});
    ctx.addRect(Rect{e.maxX(), e.y, own.maxX() - e.maxX(), e.height});
    ctx.addRect(Rect{own.x, e.maxY(), own.width, own.maxY() - e.maxY()});
    ctx.clip();
    const Point c = obj->rect().center();
    ctx.beginPath();
    ctx.moveTo(c.x, c.y);
    ctx.lineTo(a.x, a.y);
    ctx.stroke();
    ctx.restore();
    const Rect q = canvas.rectForQLinkObject();
    // A zero width is the host's answer that the new target has no place.
    if (q.width != 0) ctx.strokeRect(q);
    ep::noDash(ctx);
    ctx.setLineWidth(4);
    ctx.setStrokeColor(ep::handleBlue());
    ctx.setFillColor(ep::handleWhite());
    ctx.beginPath();
    ep::addCircle(ctx, a.x, a.y, 20);
    ctx.fillStroke();
    // drawArrowHeadInPoint fills with the current colour, which is still the white of the handle's
    // disc; without this change the arrow would not show.
    ctx.setFillColor(ep::handleBlue());
    drawArrowHeadInPoint(a, ctx);
    ctx.restore();
}

void kivDiagEditFrameLayer::drawEditRect(platform::gfx::Context& ctx) {
    CanvasLayerHost& canvas = *parent();
    const int32_t mode = canvas.editMode();
    const bool deleting = mode == EditModeDelete, rectDrag = canvas.isRectDrag();
    const auto& obj = canvas.editedObject();
    kivGroup* group = asGroup(obj);
    // Anything but a group counts as a box here, yet the lane flags also ask for a group, so plain
    // objects get neither lane's handles nor its label line.
    const uint64_t placement = group != nullptr ? group->altCount() : kivGroup::ModeBox;
    const bool hLane = group != nullptr && placement == kivGroup::ModeHorizontalLane;
    const bool vLane = group != nullptr && placement == kivGroup::ModeVerticalLane;
    const Rect e = canvas.editRect();
    // Handles and frame are laid out on R, 10 pt outside the edited rectangle. For an edited
    // rectangle at (200, 100) of 100 by 80, R is (190, 90) of 120 by 100, the corner handle sits
    // at (310, 190) and the link handle at (325, 110).
    const Rect R = ep::grownBy(e, 10);
    const double x = R.x, y = R.y, w = R.width, h = R.height;

    // The edit mapping: the canvas places the layer 30 pt above and left of the edited
    // rectangle, further up or left only to take in a drop target.
    const Rect own = frame();
    ctx.save();
    ctx.translate(-own.x, -own.y);
    ctx.save();
    ctx.setLineWidth(2);
    ctx.setStrokeColor(ep::frameColor(deleting));
    ep::dash(ctx);
    ctx.beginPath();
    if (rectDrag) {
        // During a rectangle drag the frame stays open at the bottom: the path starts 15 pt in
        // from the lower left corner, runs round the top and stops 15 pt in from the lower right
        // one.
        ctx.moveTo(x + 15, y + h);
        ctx.lineTo(x, y + h);
        ctx.lineTo(x, y);
        ctx.lineTo(x + w, y);
        ctx.lineTo(x + w, y + h);
        ctx.lineTo(x + w - 15, y + h);
    } else {
        ctx.addRect(R);
    }
    ctx.stroke();

    if (mode == EditModeHandleDrag) {
        ctx.setLineWidth(1);
        ctx.beginPath();
        // Dragging a size handle crosses the frame with its diagonals. Dragging the label handle
        // draws a line along the label instead, ending 10 pt short of that handle's centre (in
        // both directions for a box). Both lanes measure by labelHeight, along x in a horizontal
        // lane and along y in a vertical one, so a change here has to be matched in the handle
        // positions below.
        if (canvas.activeMarker() != touchmachine::HandleLabel) {
            ctx.moveTo(x, y);
            ctx.lineTo(x + w, y + h);
            ctx.moveTo(x + w, y);
            ctx.lineTo(x, y + h);
        } else if (group != nullptr) {
            const double lw = group->labelWidth(), lh = group->labelHeight();
            if (placement == kivGroup::ModeBox) {
                ctx.moveTo(x + 20, y + 20);
                ctx.lineTo(x + 20 + lw, y + 20 + lh);
            } else if (hLane) {
                ctx.moveTo(x + 10, y + h / 2);
                ctx.lineTo(x + 10 + lh, y + h / 2);
            } else if (vLane) {
                ctx.moveTo(x + w / 2, y);
                ctx.lineTo(x + w / 2, y + 10 + lh);
            }
        }
        ctx.stroke();
    }
    // A possible drop hides the wrong-place tint: with both flags set only the drop colour and
    // icon appear.
    if (isDrop_) {
        ctx.setFillColor(ep::dropBlue());
        ctx.fillRect(R);
        drawDropIcon(ctx, R);
    } else if (isWrong_) {
        ctx.setFillColor(ep::wrongRed());
        ctx.fillRect(R);
    }
    // Only an existing object that is not a group can start a link from its frame. The same flag
    // governs the line, the handle and its arrow, so the three appear together.
    const bool linkHandle = mode != EditModeNewObjectRect && !rectDrag && obj && group == nullptr;
    if (linkHandle) {
        ctx.save();
        ctx.setLineWidth(1);
        ctx.setStrokeColor(ep::frameColor(deleting));
        ep::dash(ctx);
        // The line is aimed from the object's centre, but the 20 pt strip to the right of the
        // frame is all that shows of it, joining the frame to the link handle.
        ctx.clipToRect(Rect{x + w, y, 20, h});
        const Point c = obj->rect().center();
        ctx.beginPath();
        ctx.moveTo(c.x, c.y);
        ctx.lineTo(x + w + 15, y + 20);
        ctx.stroke();
        ctx.restore();
        ep::noDash(ctx);
    }
    ctx.restore();

    if (!rectDrag) {
        ctx.save();
        const bool newRect = mode == EditModeNewObjectRect;
        ctx.setLineWidth(4);
        ctx.setStrokeColor(ep::handleColor(deleting));
        ctx.setFillColor(ep::handleWhite());
        ep::noDash(ctx);
        ctx.beginPath();
        // The handles offered follow what can be resized. A new rectangle has just the lower right
        // corner; a horizontal lane has top and bottom, a vertical lane left and right, and
        // neither lane has the corner. All circles go into one path, filled and stroked together.
        if (newRect || (!hLane && !vLane)) ep::addCircle(ctx, x + w, y + h, 20);
        if (!newRect && !hLane) {
            ep::addCircle(ctx, x + w, y + h / 2, 14);
            ep::addCircle(ctx, x, y + h / 2, 14);
        }
        if (!newRect && !vLane) {
            ep::addCircle(ctx, x + w / 2, y + h, 14);
            ep::addCircle(ctx, x + w / 2, y, 14);
        }
        if (!newRect && group != nullptr) {
            const double lw = group->labelWidth(), lh = group->labelHeight();
            if (placement == kivGroup::ModeBox) ep::addCircle(ctx, x + 30 + lw, y + 30 + lh, 16);
            else if (hLane) ep::addCircle(ctx, x + 20 + lh, y + h / 2, 16);
            else if (vLane) ep::addCircle(ctx, x + w / 2, y + 20 + lh, 16);
        }
        if (linkHandle) ep::addCircle(ctx, x + w + 15, y + 20, 20);
        ctx.fillStroke();
        if (linkHandle) {
            ctx.setFillColor(ep::handleColor(deleting));
            drawArrowHeadInPoint(Point{x + w + 15, y + 20}, ctx);
        }
        ctx.restore();
    }
    ctx.restore();
}

void kivDiagEditFrameLayer::drawEditedSet(platform::gfx::Context& ctx, const Rect& dirty) {
    CanvasLayerHost& canvas = *parent();
    const bool deleting = canvas.editMode() == EditModeDelete;
    const auto& set = canvas.editedSet();
    const platform::Size off = canvas.moveOffset();
    // The members keep their old rectangles while they are dragged, so the offset is added to the
    // frame here and to each outline and bend below.
    Rect sf = set->selectFrame();
    sf.x += off.width;
    sf.y += off.height;
    const Rect R = ep::grownBy(canvas.editRect(), 10);
    ctx.save();
    ctx.translate(30 - sf.x, 30 - sf.y);
    // The dirty area where the outlines and bends are drawn; what lies wholly outside it (by
    // more than half a line and a pixel of antialiasing) is left out.
    const Rect area = ep::grownBy(Rect{dirty.x - 30 + sf.x, dirty.y - 30 + sf.y, dirty.width, dirty.height}, 3);
    auto meets = [&area](const Rect& r) {
        return r.minX() <= area.maxX() && r.maxX() >= area.minX() && r.minY() <= area.maxY() && r.maxY() >= area.minY();
    };
    ctx.save();
    ctx.setLineWidth(4);
    ctx.setStrokeColor(ep::frameColor(deleting));
    ep::dash(ctx);
    ctx.strokeRect(R);
    ctx.setLineWidth(2);
    ctx.setFillColor(ep::wrongRed());
    // What may meet the area: in the set's place, grown by an outline's or a bend's 5 pt (and
    // a point for the rounding of the offset).
    std::vector<kivObject*> objects;
    std::vector<kivLink*> links;
    // The lookup works on the members' unmoved places, hence the offset is taken off the area.
    // When `near` returns false, all members are listed instead, and the exact tests below sort
    // out those that do not meet the area. The pointers are borrowed from the set for this
    // drawing.
    if (!set->near(ep::grownBy(Rect{area.x - off.width, area.y - off.height, area.width, area.height}, 6), objects, links)) {
        for (const auto& o : set->kivObjects()) objects.push_back(o.get());
        for (const auto& l : set->kivLinks()) links.push_back(l.get());
    }
    for (kivObject* o : objects) {
        Rect r = ep::grownBy(o->rect(), 5);
        r.x += off.width;
        r.y += off.height;
        if (!meets(r)) continue;
        if (set->isWrong(o)) ctx.fillRect(r);
        ctx.strokeRect(r);
    }
    ctx.beginPath();
    for (kivLink* l : links) {
        const kivLinkPoint* pts = l->points();
        if (pts == nullptr || l->count() < 3) continue;
        // Just the inner points are bends; the first and last are the link's ends. A link with
        // fewer than three points therefore has nothing to mark.
        for (int64_t i = 1; i + 1 < l->count(); ++i) {
            const double x = pts[i].point.x + off.width, y = pts[i].point.y + off.height;
            if (meets(Rect{x - 5, y - 5, 10, 10})) ep::addCircle(ctx, x, y, 10);
        }
    }
    ctx.stroke();
    if (isDrop_) {
        ctx.setFillColor(ep::dropBlue());
        ctx.fillRect(R);
        drawDropIcon(ctx, R);
    }
    ctx.restore();
    ctx.save();
    ctx.setLineWidth(4);
    ctx.setStrokeColor(ep::handleColor(deleting));
    ctx.setFillColor(ep::handleWhite());
    ep::noDash(ctx);
    ctx.beginPath();
    const double x = R.x, y = R.y, w = R.width, h = R.height;
    ep::addCircle(ctx, x + w, y + h, 20);
    // Side handles need room beside the corner handle. At a width of 40 the centres are 20 pt
    // apart, against radii of 10 and 7, and below that they would soon run into each other. R
    // includes the 10 pt margins, so the edited rectangle itself must be wider than 20; the height
    // follows the same rule.
    if (w > 40) {
        ep::addCircle(ctx, x + w / 2, y + h, 14);
        ep::addCircle(ctx, x + w / 2, y, 14);
    }
    if (h > 40) {
        ep::addCircle(ctx, x + w, y + h / 2, 14);
        ep::addCircle(ctx, x, y + h / 2, 14);
    }
    ctx.fillStroke();
    ctx.restore();
    ctx.restore();
}

void kivDiagEditFrameLayer::drawEditedLink(platform::gfx::Context& ctx) {
    CanvasLayerHost& canvas = *parent();
    const int32_t mode = canvas.editMode();
    const auto& link = canvas.editedLink();
    const kivLinkPoint* pts = link->points();
    // Without points the count is taken as zero, which keeps both branches below from reading
    // `pts`.
    const int64_t n = pts != nullptr ? link->count() : 0;
    const Rect own = frame();
    ctx.save();
    ctx.translate(-own.x, -own.y);
    if (mode == EditModeLinkDrawn && canvas.editedLinkPoint() != -1) {
        const int64_t i = canvas.editedLinkPoint();
        if (i >= 0 && i < n) {
            const Point P = pts[i].point, A = canvas.ancorPoint(), F = canvas.previousLocation();
            // A previous location of (0, 0) counts as not set. Otherwise it must lie at least 20
            // pt from the anchor, the diameter of a handle, so that the two circles do not cover
            // each other. The curve then runs from the link point to the previous location, with
            // the anchor as its control point.
            const bool strayed = (F.x != 0 || F.y != 0) && std::hypot(A.x - F.x, A.y - F.y) >= 20;
            ctx.setLineWidth(1);
            ep::dash(ctx);
            ctx.setStrokeColor(ep::previewBlue());
            ctx.beginPath();
            ctx.moveTo(P.x, P.y);
            ctx.lineTo(A.x, A.y);
            if (strayed) {
                ctx.moveTo(P.x, P.y);
                ctx.quadCurveTo(A.x, A.y, F.x, F.y);
            }
            ctx.stroke();
            ep::noDash(ctx);
            ctx.setLineWidth(4);
            ctx.setStrokeColor(ep::handleBlue());
            ctx.setFillColor(ep::handleWhite());
            ctx.beginPath();
            ep::addCircle(ctx, A.x, A.y, 20);
            if (strayed) ep::addCircle(ctx, F.x, F.y, 20);
            ctx.fillStroke();
        }
    } else if (mode != EditModeView && mode != EditModeLinkDrawn && n > 0) {
        const bool deleting = mode == EditModeDelete;
        std::vector<Point> alternatives;
        ctx.setLineWidth(1);
        ep::dash(ctx);
        ctx.setStrokeColor(ep::previewBlue());
        ctx.beginPath();
        const struct {
            int64_t end;
            const std::shared_ptr<kivObject>& obj;
            Point point;
            // How far each curve's start is moved from the link's end towards the object's centre,
            // 10 pt at the start and 14 at the end.
            double by;
        } ends[] = {{LinkPointStart, link->from(), pts[0].point, 10}, {LinkPointEnd, link->to(), pts[n - 1].point, 14}};
        for (const auto& end : ends) {
            const int64_t count = link->numberOfAlternativesFor(end.end);
            if (count <= 0) continue;
            // For an end at (100, 50) and a centre at (160, 130) the distance is 100, so 10 pt
            // give a start of (106, 58). An end without an object uses its own point as the
            // centre, and `towards` then returns that point unchanged.
            const Point c = end.obj ? end.obj->rect().center() : end.point;
            const Point s = towards(end.point, c, end.by);
            for (int64_t k = 0; k < count; ++k) {
                const Point alt = link->alternativeAtIndex(k, end.end);
                ctx.moveTo(s.x, s.y);
                ctx.quadCurveTo(c.x, c.y, alt.x, alt.y);
                // The ends are kept until the dashed curves are stroked, so that the handles lie
                // on top of them in their own style.
                alternatives.push_back(alt);
            }
        }
        ctx.stroke();
        ep::noDash(ctx);
        if (!alternatives.empty()) {
            ctx.setLineWidth(4);
            ctx.setStrokeColor(ep::handleColor(deleting));
            ctx.setFillColor(ep::handleWhite());
            ctx.beginPath();
            for (const Point& alt : alternatives) ep::addCircle(ctx, alt.x, alt.y, 16);
            ctx.fillStroke();
        }
    }
    ctx.restore();
}

namespace {

struct OrderBadge {
    int64_t number = 0;
    // Signed steps from the active layer to the object's lowest layer; 0 when the object is in the
    // active layer.
    int64_t layerDiff = 0;
    Rect text;  // zero for an object without a list order: skipped
    Point centre() const { return text.center(); }
    bool empty() const { return text.width == 0 && text.height == 0; }
};

// The unit tangent of badge i along the chain of consecutive numbers.
Point badgeTangent(const std::vector<OrderBadge>& b, size_t i) {
    const Point c = b[i].centre();
    // A neighbour counts only when its number is next in line. A missing one is replaced by the
    // badge's own centre and adds nothing to the direction.
    const bool hasPrev = i > 0 && b[i - 1].number == b[i].number - 1;
    const bool hasNext = i + 1 < b.size() && b[i + 1].number == b[i].number + 1;
    const Point p = hasPrev ? b[i - 1].centre() : c, q = hasNext ? b[i + 1].centre() : c;
    const float ax = static_cast<float>(c.x - p.x), ay = static_cast<float>(c.y - p.y);
    float bx = static_cast<float>(c.x - q.x), by = static_cast<float>(c.y - q.y);
    // Badges in one row need a nudge: with both neighbours to the left, the two unit steps would
    // cancel out and leave no direction. For the neighbours at (0, 0) and this badge at (100, 0)
    // the nudge gives about (0, -1), so the curve swings round instead of collapsing.
    if (hasPrev && hasNext && p.y == c.y && q.y == c.y) by = 1;
    const float la = std::max(std::sqrt(ax * ax + ay * ay), 1.0f), lb = std::max(std::sqrt(bx * bx + by * by), 1.0f);
    const float pax = static_cast<float>(c.x) - ax / la, pay = static_cast<float>(c.y) - ay / la;
    const float pbx = static_cast<float>(c.x) - bx / lb, pby = static_cast<float>(c.y) - by / lb;
    // The tangent runs from a point one unit towards the previous badge to one a unit towards the
    // next. For (0, 0), (100, 0), (100, 100) these are (99, 0) and (100, 1), giving about (0.71,
    // 0.71) at the middle badge. A badge without neighbours gets (0, 0).
    const float tx = pbx - pax, ty = pby - pay;
    float len = std::sqrt(tx * tx + ty * ty);
    if (len == 0) len = 1;
    return {tx / len, ty / len};
}

}  // namespace

void kivDiagEditFrameLayer::drawListOrder(platform::gfx::Context& ctx) {
    CanvasLayerHost& canvas = *parent();
    if (!canvas.diagramm()) return;
    kivDiagramm& d = *canvas.diagramm();
    const auto font = kivObject::defaultDescriptionFont();
    const int64_t active = d.activeLayer();
    const auto& edited = canvas.editedObject();
    const bool orderDrag = canvas.isOrderDrag();
    const Point a = canvas.ancorPoint();

    std::vector<OrderBadge> badges;
    std::optional<size_t> marked;
    bool anyLayerDiff = false;
    size_t used = 0;
    auto badgeFor = [&](int64_t number, const Rect& at, platform::Size within) {
        const std::string s = std::to_string(number);
        const platform::Size size = platform::gfx::measureText(s, font, within);
        return Rect{at.x, at.y, size.width, size.height};
    };
    for (const auto& o : d.sortedObjects()) {
        // Objects without a number count towards the limit of 99 too, and get an empty badge that
        // the drawing loops skip.
        if (used++ >= 99) break;
        OrderBadge b;
        b.number = o->listOrder();
        if (b.number != 0) {
            const Rect lr = o->listOrderRect();
            b.text = badgeFor(b.number, lr, lr.size());
            b.layerDiff = o->isInLayer(active) ? 0 : o->minLayer() - active;
            anyLayerDiff = anyLayerDiff || b.layerDiff != 0;
        }
        badges.push_back(b);
        if (o != edited) continue;
        marked = badges.size() - 1;
        // A new order number gets a badge of its own, and the mark passes to it, so the object's
        // present badge stays in place while the new one is dragged.
        if (orderDrag && canvas.isNewOrder()) {
            OrderBadge extra;
            extra.number = o->listOrder() + 1;
            extra.text = badgeFor(extra.number, o->listOrderRect(), platform::Size{30, 16});
            badges.push_back(extra);
            marked = badges.size() - 1;
        }
    }
    if (marked && orderDrag) {
        // Only this local badge follows the pointer, its centre 5 pt above and left of the anchor.
        // It must move before the curves are drawn, since they take their ends from the badge
        // centres.
        Rect& t = badges[*marked].text;
        t.x = a.x - 5 - t.width / 2;
        t.y = a.y - 5 - t.height / 2;
    }

    const Rect own = frame();
    ctx.save();
    ctx.translate(-own.x, -own.y);
    ctx.setLineWidth(2);
    ctx.setStrokeColor(ep::frameBlue());
    ep::dash(ctx);
    ctx.beginPath();
    if (auto pointed = canvas.pointedObject()) {
        const Rect P = ep::grownBy(pointed->selectRect(), 10);
        const Rect in = P.inset(30, 30);
        const double dia = std::min(in.width, in.height);
        ep::addCircle(ctx, in.center().x, in.center().y, dia);
    }
    if (marked) ep::addCircle(ctx, badges[*marked].centre().x, badges[*marked].centre().y, 44);
    for (size_t i = 1; i < badges.size(); ++i) {
        // Gaps in the numbering break the chain: 1, 2, 4, 5 gives the curves 1 to 2 and 4 to 5.
        // Likewise an extra 3 placed before an existing 3 is joined to the 2 but not to its
        // double.
        if (badges[i].empty() || badges[i - 1].empty() || badges[i - 1].number != badges[i].number - 1) continue;
        const Point c0 = badges[i - 1].centre(), c1 = badges[i].centre();
        const Point t0 = badgeTangent(badges, i - 1), t1 = badgeTangent(badges, i);
        // The control points lie 0.3 of the distance out along the tangents, 30 pt for badges 100
        // pt apart and never less than 9. The curves start and end 15 pt from the centres, the
        // radius of the badge discs.
        const double dd = 0.3 * std::max(std::hypot(c1.x - c0.x, c1.y - c0.y), 30.0);
        ctx.moveTo(c0.x + 15 * t0.x, c0.y + 15 * t0.y);
        ctx.curveTo(c0.x + dd * t0.x, c0.y + dd * t0.y, c1.x - dd * t1.x, c1.y - dd * t1.y, c1.x - 15 * t1.x,
                    c1.y - 15 * t1.y);
    }
    ctx.stroke();
    ep::noDash(ctx);

    if (anyLayerDiff) {
        const Point o = kivDiagramm::layerOffset();
        ctx.setStrokeColor(ep::handleBlue());
        ctx.beginPath();
        for (const auto& b : badges) {
            const int64_t k = b.layerDiff;
            if (b.empty() || b.number == 0 || k == 0) continue;
            const Point c = b.centre();
            ctx.moveTo(c.x, c.y);
            // With k = 2 the line ends two layer offsets from the badge, with dots at one and two
            // offsets and a 12 pt circle round the last. Negative steps run the other way with
            // slightly larger dots.
            ctx.lineTo(c.x + k * o.x, c.y + k * o.y);
            ep::addCircle(ctx, c.x + k * o.x, c.y + k * o.y, 12);
            if (k > 0) {
                for (int64_t j = 1; j <= k; ++j) ep::addCircle(ctx, c.x + j * o.x, c.y + j * o.y, 3);
            } else {
                for (int64_t j = -1; j >= k; --j) ep::addCircle(ctx, c.x + j * o.x, c.y + j * o.y, 4);
            }
        }
        ctx.stroke();
    }
    ctx.setLineWidth(4);
    for (size_t i = 0; i < badges.size(); ++i) {
        if (badges[i].empty()) continue;
        Rect t = badges[i].text;
        // The dragged badge is shown 45 pt higher, while its ring and curves stay at the unraised
        // centre. `t` is a copy, so the stored place does not change.
        if (orderDrag && marked && *marked == i) t.y -= 45;
        ctx.setStrokeColor(ep::handleBlue());
        ctx.setFillColor(ep::handleWhite());
        ctx.beginPath();
        ep::addCircle(ctx, t.center().x, t.center().y, 30);
        ctx.fillStroke();
        ctx.drawText(std::to_string(badges[i].number), t, font, platform::gfx::Color::rgba(0, 0, 0, 1));
    }
    ctx.restore();
}
