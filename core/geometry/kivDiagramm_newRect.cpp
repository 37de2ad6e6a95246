// The place the canvas gives an object that is moved or resized to a rectangle: nudged out
// of its neighbours' margins, or refused.
#include <algorithm>
#include <cmath>

#include "core/kivDiagramm.h"
#include "core/geometry/RectMath.h"
#include "objects/kivGroup.h"

namespace {

constexpr double kNewRectMargin = 20;
constexpr double kNewRectMinWidth = 100, kNewRectMinHeight = 80;
// Where a moved object or group may go at the least.
constexpr double kMovedMinX = 22, kMovedMinY = 62, kMovedGroupMinX = 12, kMovedGroupMinY = 42;
constexpr double kNewRectLabelShrink = 0.001;
// The farthest a nudged rectangle may land from the object's current place.
constexpr double kLargestNudge = 50;



}  // namespace

platform::Rect kivDiagramm::getNewRectFor(const platform::Rect& rect, const std::shared_ptr<kivObject>& obj,
                                          const ObjectList* skipSet) {
    return getNewRectFor(rect, obj, skipSet, placementMask(obj));
}

platform::Rect kivDiagramm::getNewRectFor(const platform::Rect& rect, const std::shared_ptr<kivObject>& obj,
                                          const ObjectList* skipSet, uint64_t mask) {
    if (!obj) return {};
    if (!kivLayers_) mask = 0;
    const platform::Rect old = obj->rect();
    const bool move = rect.size() == old.size() && !(rect.origin() == old.origin());
    const bool resize = !(rect.size() == old.size());
    // The other objects that count, with the place each one takes.
    auto forOthers = [&](auto f) {
        for (const auto& o : kivObjects_) {
            if (o == obj || !o->isCommonLayersFor(mask)) continue;
            if (skipSet && std::find(skipSet->begin(), skipSet->end(), o) != skipSet->end()) continue;
            if (!f(o->kivType() == ObjectTypeGroup ? o->selectRect() : rectmath::grow(o->rect(), kNewRectMargin))) return;
        }
    };

    if (auto group = std::dynamic_pointer_cast<kivGroup>(obj)) {
        const platform::Rect g = group->rectForRect(rect);
        platform::Rect n = g;
        if (move) n = {std::max(g.x, kMovedGroupMinX), std::max(g.y, kMovedGroupMinY), g.width, g.height};
        if (resize) n = {n.x, n.y, std::max(g.width, kNewRectMinWidth), std::max(g.height, kNewRectMinHeight)};
        const platform::Rect e = rectmath::grow(group->labelRectForRect(g), -kNewRectLabelShrink);
        bool free = true;
        forOthers([&](const platform::Rect& q) { return free = !rectmath::meets(e, q); });
        return free ? n : platform::Rect{};
    }

    platform::Rect n = rect;
    if (move) n = {std::max(rect.x, kMovedMinX), std::max(rect.y, kMovedMinY), rect.width, rect.height};
    if (resize) n = {n.x, n.y, std::max(rect.width, kNewRectMinWidth), std::max(rect.height, kNewRectMinHeight)};

    // Pass 0 nudges the rectangle out of each margin it overlaps, in list order.
    bool unclean = false;
    forOthers([&](const platform::Rect& q) {
        const platform::Rect c = rectmath::grow(n, kNewRectMargin);
        const platform::Rect i = c.intersection(q);
        if (i.isEmpty()) return true;
        unclean = true;
        const bool atLeft = i.x == c.x, atRight = i.maxX() == c.maxX();
        const bool atTop = i.y == c.y, atBottom = i.maxY() == c.maxY();
        if (move) {
            if ((atLeft || atRight) && (atTop || atBottom)) {
                // A corner: out along the shorter overlap.
                if (i.width < i.height) n.x += atLeft ? i.width : -i.width;
                else n.y += i.height;
            } else if (atLeft) {
                n.x += i.width;
            } else if (atRight) {
                n.x -= i.width;
            } else if (atTop || atBottom) {
                n.y += i.height;
            }
        } else if (resize) {
            if (atRight && !atBottom) {
                n.width = std::max(n.width - i.width, kNewRectMinWidth);
            } else if (atRight && atBottom) {
                if (i.width >= i.height) n.height = std::max(n.height - i.height, kNewRectMinHeight);
                else n.width = std::max(n.width - i.width, kNewRectMinWidth);
            } else if (atBottom) {
                n.height = std::max(n.height - i.height, kNewRectMinHeight);
            }
        }
        return true;
    });
    // Pass 1 only looks: an overlap left after the nudges refuses the place.
    if (unclean) {
        bool overlap = false;
        forOthers([&](const platform::Rect& q) {
            overlap = !rectmath::grow(n, kNewRectMargin).intersection(q).isEmpty();
            return !overlap;
        });
        if (overlap) return {};
    }
    if ((std::fabs(n.x - old.x) <= kLargestNudge && std::fabs(n.y - old.y) <= kLargestNudge) || n == rect) return n;
    return {};
}
