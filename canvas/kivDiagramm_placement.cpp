// Placement checks of the canvas: whether a rectangle is a free place for an object, and
// moving an object with the ends of its links.
#include <algorithm>

#include "canvas/PlacementGrid.h"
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
    if (PlacementSession* session = PlacementSession::of(this)) {
        // Within a run of checks: the objects near the candidate, then the groups.
        bool free = true;
        session->grid().forEachNear(e, [&](const PlacementGrid::Entry& entry) {
            if (entry.object == skip.get() || !meets(e, entry.taken)) return true;
            if (!entry.object->isCommonLayersFor(mask)) return true;
            if (session->skips(skipSet, entry.object)) return true;
            free = false;
            return false;
        });
        if (!free) return false;
        for (const auto& g : groups_) {
            if (g == skip || !g->isCommonLayersFor(mask) || session->skips(skipSet, g.get())) continue;
            if (meets(e, g->selectRect())) return false;
        }
        return true;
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
        r = getNewRectFor(r, obj, nullptr, placementMask(obj));
        if (r.isEmpty()) return false;
    }
    platform::Rect old = obj->rect();
    if (old == r) return true;
    obj->setRect(r);
    obj->setIsNeedSave(true);
    double dx = r.x - old.x, dy = r.y - old.y, dw = r.width - old.width, dh = r.height - old.height;
    auto movedEnd = [&](platform::Point p) {
        // Ends on the right or bottom edge follow the growth of that edge.
        if (p.x == old.maxX()) p.x += dw;
        if (p.y == old.maxY()) p.y += dh;
        p.x += dx;
        p.y += dy;
        if (fit) {
            p.x = toGird(static_cast<float>(p.x));
            p.y = toGird(static_cast<float>(p.y));
        }
        return p;
    };
    // Only the links at the object's ends move: taken from the index, not from every link.
    LinkList touching = linksFrom(obj.get());
    for (const auto& l : linksTo(obj.get()))
        if (l->from() != obj) touching.push_back(l);
    for (const auto& l : touching) {
        if (l->count() == 0) continue;
        if (skipLinks && std::find(skipLinks->begin(), skipLinks->end(), l) != skipLinks->end()) continue;
        if (l->from() == obj) l->moveOutPortTo(movedEnd(l->points()[0].point));
        if (l->to() == obj) l->moveInPortTo(movedEnd(l->points()[l->count() - 1].point));
        l->linkChanged();
        // A route the user has not shaped is laid out afresh.
        if (fit && !l->isLinkTouched()) l->resetLink();
    }
    if (fit) resetGroups();
    return true;
}
