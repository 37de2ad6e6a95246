// Placement checks of the canvas: whether a rectangle is a free place for an object, and
// giving an object a rectangle while the ends of its links follow.
#include <algorithm>

#include "core/geometry/PlacementGrid.h"
#include "core/geometry/RectMath.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivGroup.h"

namespace {

// Clearance around a candidate place and around the other objects.
constexpr double kCandidateMargin = 16;
constexpr double kObjectMargin = kPlacementObjectMargin;
// Smallest object, and how far it keeps from the diagram's left and top edges.
constexpr double kMinWidth = 100, kMinHeight = 80, kMinX = 17, kMinTop = 42;
// The same limits for a group's area.
constexpr double kGroupMinSide = 80, kGroupMinX = 12;
constexpr double kGroupLabelShrink = 0.001;

bool listed(const kivDiagramm::ObjectList* list, const kivObject* o) {
    return list && std::any_of(list->begin(), list->end(), [o](const auto& m) { return m.get() == o; });
}

// Whether `rect` keeps the size and edge limits of a place for `skip`; `e` becomes the area
// that no other object may meet.
bool limitsAllow(const platform::Rect& rect, kivObject* skip, platform::Rect& e) {
    e = rectmath::grow(rect, kCandidateMargin);
    // Only a group's class takes the group's code: the code spares the cast for every other
    // member of a dragged selection.
    auto* group = skip && skip->kivType() == ObjectTypeGroup ? dynamic_cast<kivGroup*>(skip) : nullptr;
    if (group) {
        // A group occupies only its label box; the area may cover other objects.
        platform::Rect g = group->rectForRect(rect);
        if (g.height < kGroupMinSide || g.width < kGroupMinSide || g.x < kGroupMinX || g.y < kMinTop) return false;
        e = rectmath::grow(group->labelRectForRect(g), -kGroupLabelShrink);
        return true;
    }
    if (rect.height < kMinHeight) return false;
    if (rect.width < kMinWidth || rect.x < kMinX) return false;
    return e.y >= kMinTop;
}

}  // namespace

uint64_t kivDiagramm::placementMask(const std::shared_ptr<kivObject>& obj) const {
    if (!kivLayers_) return 0;
    if (obj) return obj->layers();
    return layerBit(activeLayer());
}

bool kivDiagramm::holdsEveryMember(const ObjectList& distinct) {
    const PlacementGrid& grid = placementGrid();
    if (distinct.size() < grid.size()) return false;
    // Distinct objects: as many of them in the grid as it has entries are all of them.
    std::size_t held = 0;
    for (const auto& o : distinct) held += grid.entry(o.get()) != nullptr ? 1 : 0;
    return held == grid.size();
}

bool kivDiagramm::keepsPlaceLimits(const platform::Rect& rect, const std::shared_ptr<kivObject>& obj) {
    platform::Rect e;
    return limitsAllow(rect, obj.get(), e);
}

bool kivDiagramm::checkNewRect(const platform::Rect& rect, const std::shared_ptr<kivObject>& skip,
                               const ObjectList* skipSet, uint64_t mask) {
    if (!kivLayers_) mask = 0;
    platform::Rect e;
    if (!limitsAllow(rect, skip.get(), e)) return false;
    PlacementSession* session = PlacementSession::of(this);
    auto skipped = [&](const kivObject* o) {
        if (o == skip.get() || !o->isCommonLayersFor(mask)) return true;
        return session ? session->skips(skipSet, o) : listed(skipSet, o);
    };
    // The objects near the candidate, from the index of places; then the groups.
    bool free = true;
    placementGrid().forEachNear(rectmath::grow(e, kObjectMargin), [&](const PlacementGrid::Entry& entry) {
        const kivObject* o = entry.object;
        if (o->kivType() == ObjectTypeGroup || !rectmath::meets(e, rectmath::grow(o->rect(), kObjectMargin)) || skipped(o)) return true;
        free = false;
        return false;
    });
    if (!free) return false;
    for (const auto& g : groups_)
        if (!skipped(g.get()) && rectmath::meets(e, g->selectRect())) return false;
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

bool kivDiagramm::checkNewRectPoint(const platform::Point& p) { return checkNewRectPoint(p, layerBit(activeLayer())); }

bool kivDiagramm::checkNewRectPoint(const platform::Point& p, uint64_t mask) {
    return checkNewRect(platform::Rect{p.x, p.y, kMinWidth, kMinHeight}, nullptr, nullptr, mask);
}

bool kivDiagramm::sizeObject(const std::shared_ptr<kivObject>& obj, const platform::Rect& rect, bool fit,
                             const LinkSet* skipLinks) {
    // A member whose links all move with the caller's selection (most members of a large
    // one) has no link end to move.
    return sizeObject(obj, rect, fit, skipLinks, obj && skipLinks && linksAllIn(obj.get(), *skipLinks));
}

bool kivDiagramm::sizeObject(const std::shared_ptr<kivObject>& obj, const platform::Rect& rect, bool fit,
                             const LinkSet* skipLinks, bool endsStay) {
    if (!obj) return false;
    platform::Rect r = rect;
    if (!skipLinks && !fit) {
        r = getNewRectFor(r, obj, nullptr, placementMask(obj));
        if (r.isEmpty()) return false;
    }
    const platform::Rect old = obj->rect();
    if (old == r) return true;
    obj->setRect(r);
    obj->setIsNeedSave(true);
    const double dx = r.x - old.x, dy = r.y - old.y, dw = r.width - old.width, dh = r.height - old.height;
    const double sx = old.width != 0 ? r.width / old.width - 1 : 0;
    const double sy = old.height != 0 ? r.height / old.height - 1 : 0;
    const double gR = obj->gR(), gH = obj->gH();
    // A link end on the object's edge follows the edge, scaled along it when the object
    // scales its ports, and keeps off the corner insets of the new rectangle.
    auto movedEnd = [&](platform::Point p, bool scaled) {
        const int64_t side = kivObject::portFlags(p, old);
        if (side & PortSideLeftOrRight) {
            if (side & DirectionRight) p.x += dw;
            if (scaled) p.y += sy * (p.y - old.y);
        } else {
            if (side & DirectionBottom) p.y += dh;
            if (scaled) p.x += sx * (p.x - old.x);
        }
        p.x += dx;
        p.y += dy;
        if (fit) {
            p.x = toGird(static_cast<float>(p.x));
            p.y = toGird(static_cast<float>(p.y));
        }
        const double right = r.x + r.width, bottom = r.y + r.height;
        if (side & PortSideTopOrBottom) p.x = std::min(p.x, (side & DirectionTop) ? right - gR - gH : right - gR);
        else if (side & DirectionLeft) p.y = std::min(p.y, bottom - gR - gH);
        else if (side & DirectionRight) p.y = std::min(p.y, bottom - gR);
        return p;
    };
    // The links in skipLinks move with the caller's selection.
    auto skipped = [skipLinks](const std::shared_ptr<kivLink>& l) { return skipLinks && skipLinks->count(l.get()) != 0; };
    for (const auto& l : endsStay ? LinkList{} : linksAt(obj.get())) {
        if (l->count() == 0) continue;
        if (skipped(l)) continue;
        if (l->from() == obj) {
            l->moveOutPortTo(movedEnd(l->points()[0].point, obj->scaleOutPorts()));
            // A route the user has not shaped is laid out afresh.
            if (fit && !l->isLinkTouched()) l->resetLink();
        }
        if (l->to() == obj && l->count() > 0) {
            l->moveInPortTo(movedEnd(l->points()[l->count() - 1].point, obj->scaleInPorts()));
            if (fit && !l->isLinkTouched()) l->resetLink();
        }
    }
    if (fit) {
        if (auto group = std::dynamic_pointer_cast<kivGroup>(obj)) group->fitLabelToGird();
        resetGroups();
    }
    return true;
}
