// Placement checks of the canvas: whether a rectangle is a free place for an object, and
// moving an object with the ends of its links.
#include <algorithm>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivGroup.h"

namespace {

// Clearance around a candidate place and around the other objects.
constexpr double kCandidateMargin = 16;
constexpr double kObjectMargin = 20;
// Smallest object, and how far it keeps from the diagram's left and top edges.
constexpr double kMinWidth = 100, kMinHeight = 80, kMinX = 17, kMinTop = 42;
// The same limits for a group's area.
constexpr double kGroupMinSide = 80, kGroupMinX = 12;
constexpr double kGroupLabelShrink = 0.001;

platform::Rect grow(const platform::Rect& r, double d) { return {r.x - d, r.y - d, r.width + 2 * d, r.height + 2 * d}; }

// Rectangles that share at least an edge count as meeting: a candidate's margin that only
// touches a neighbour's still blocks, so the gap must exceed the two margins.
bool meets(const platform::Rect& a, const platform::Rect& b) {
    return std::max(a.minX(), b.minX()) <= std::min(a.maxX(), b.maxX()) &&
           std::max(a.minY(), b.minY()) <= std::min(a.maxY(), b.maxY());
}

}  // namespace

uint64_t kivDiagramm::placementMask(const std::shared_ptr<kivObject>& obj) const {
    if (!kivLayers_) return 0;
    if (obj) return obj->layers();
    return layerBit(activeLayer());
}

bool kivDiagramm::checkNewRect(const platform::Rect& rect, const std::shared_ptr<kivObject>& skip,
                               const ObjectList* skipSet, uint64_t mask) {
    if (!kivLayers_) mask = 0;
    platform::Rect e = grow(rect, kCandidateMargin);
    if (auto group = std::dynamic_pointer_cast<kivGroup>(skip)) {
        // A group occupies only its label box; the area may cover other objects.
        platform::Rect g = group->rectForRect(rect);
        if (g.height < kGroupMinSide || g.width < kGroupMinSide || g.x < kGroupMinX || g.y < kMinTop) return false;
        e = grow(group->labelRectForRect(g), -kGroupLabelShrink);
    } else {
        if (rect.height < kMinHeight) return false;
        if (rect.width < kMinWidth || rect.x < kMinX) return false;
        if (e.y < kMinTop) return false;
    }
    for (const auto& o : kivObjects_) {
        if (o == skip || !o->isCommonLayersFor(mask)) continue;
        if (skipSet && std::find(skipSet->begin(), skipSet->end(), o) != skipSet->end()) continue;
        platform::Rect taken = o->kivType() == ObjectTypeGroup ? o->selectRect() : grow(o->rect(), kObjectMargin);
        if (meets(e, taken)) return false;
    }
    return true;
}

bool kivDiagramm::checkNewRect(const platform::Rect& rect, const std::shared_ptr<kivObject>& skip, uint64_t mask) {
    return checkNewRect(rect, skip, nullptr, mask);
}

bool kivDiagramm::checkNewRect(const platform::Rect& rect, const std::shared_ptr<kivObject>& skip) {
    return checkNewRect(rect, skip, nullptr, placementMask(skip));
}

bool kivDiagramm::checkNewRect(const platform::Rect& rect, const std::shared_ptr<kivObject>& skip,
                               const ObjectList* skipSet) {
    return checkNewRect(rect, skip, skipSet, placementMask(skip));
}

bool kivDiagramm::sizeObject(const std::shared_ptr<kivObject>& obj, const platform::Rect& rect, bool fit,
                             const LinkList* skipLinks) {
    if (!obj) return false;
    platform::Rect r = rect;
    if (!skipLinks && !fit) {
        // SEAM: kivDiagramm::getNewRectFor (the nudging search of the canvas): the rectangle is
        // taken when it is free and refused otherwise
        if (!checkNewRect(r, obj, nullptr, placementMask(obj))) return false;
    }
    platform::Rect old = obj->rect();
    if (old == r) return true;
    obj->setRect(r);
    obj->setIsNeedSave(true);
    double dx = r.x - old.x, dy = r.y - old.y, dw = r.width - old.width, dh = r.height - old.height;
    for (const auto& l : kivLinks_) {
        if (l->count() == 0) continue;
        if (skipLinks && std::find(skipLinks->begin(), skipLinks->end(), l) != skipLinks->end()) continue;
        auto moveEnd = [&](kivLinkPoint& p) {
            // Ends on the right or bottom edge follow the growth of that edge.
            if (p.point.x == old.maxX()) p.point.x += dw;
            if (p.point.y == old.maxY()) p.point.y += dh;
            p.point.x += dx;
            p.point.y += dy;
            if (fit) {
                p.point.x = toGird(static_cast<float>(p.point.x));
                p.point.y = toGird(static_cast<float>(p.point.y));
            }
        };
        // SEAM: kivLink::moveOutPortTo, kivLink::moveInPortTo, kivLink::resetLink (routing):
        // the end points move and the rest of the route stays
        if (l->from() == obj) moveEnd(l->points()[0]);
        if (l->to() == obj) moveEnd(l->points()[l->count() - 1]);
        if (l->from() == obj || l->to() == obj) l->linkChanged();
    }
    if (fit) resetGroups();
    return true;
}
