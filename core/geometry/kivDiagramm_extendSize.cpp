// The canvas size: fitted to the content, grown to hold it, and the rectangle the content
// covers.
#include <algorithm>
#include <cmath>

#include "core/geometry/ContentExtent.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivGroup.h"

namespace {

// The smallest fitted content.
constexpr float kMinContentWidth = 430, kMinContentHeight = 390;
// The canvas margin: 12 on each side of the content.
constexpr float kEdge = 12, kBothEdges = 24;

// round(v / 10) * 10, halves away from zero, in single precision.
float tens(float v) { return std::round(v / 10.0f) * 10.0f; }

// Grows the reach by what a rectangle reaches (std::max keeps the reach for a NaN edge).
void reachOut(ContentExtent::Edges& reach, const ContentExtent::Edges& e) {
    reach.right = std::max(reach.right, e.right);
    reach.bottom = std::max(reach.bottom, e.bottom);
}

// The fitted size for the content's reach: the content's right and bottom edges (at least
// the origin), less one canvas margin, at least the smallest content, in tens, plus both margins.
platform::Size fitSizeForReach(const ContentExtent::Edges& reach, double footer) {
    const float w = tens(std::max(reach.right - kEdge, kMinContentWidth)) + kBothEdges;
    const float h = tens(std::max(static_cast<float>(footer) + reach.bottom - kEdge, kMinContentHeight)) + kBothEdges;
    return {w, h};
}

}  // namespace

platform::Size kivDiagramm::getfitSize() {
    // Groups are few and their select rectangle follows their label: asked each time.
    ContentExtent::Edges reach = contentExtent().reach();
    for (const auto& g : groups_) reachOut(reach, ContentExtent::rectEdges(g->selectRect()));
    return fitSizeForReach(reach, footerHeight());
}

platform::Size kivDiagramm::getfitSizeScan() {
    ContentExtent::Edges reach{0, 0};
    for (const auto& o : kivObjects_) {
        if (o->kivType() == ObjectTypeGroup) reachOut(reach, ContentExtent::rectEdges(o->selectRect()));
        else reachOut(reach, ContentExtent::objectEdges(o->rect()));
    }
    for (const auto& l : kivLinks_) reachOut(reach, ContentExtent::rectEdges(l->bounds()));
    return fitSizeForReach(reach, footerHeight());
}

void kivDiagramm::fitSize() {
    setRect(platform::Rect{{0, 0}, getfitSize()});
    setIsNeedSave(true);
}

bool kivDiagramm::extendSize() {
    const platform::Size fit = getfitSize();
    if (!(rect_.width < fit.width || rect_.height < fit.height)) return false;
    setRect(platform::Rect{0, 0, std::max(fit.width, rect_.width), std::max(fit.height, rect_.height)});
    setIsNeedSave(true);
    return true;
}

void kivDiagramm::applyRect(const platform::Rect& r) {
    if (r == rect_) return;
    rect_ = r;
    const ObjectList groups = groups_;
    for (const auto& g : groups)
        if (auto group = std::dynamic_pointer_cast<kivGroup>(g)) group->layoutGroup();
    setIsNeedSave(true);
}

platform::Rect kivDiagramm::contentRect() {
    double minX = rect_.width, minY = rect_.height, maxX = 0, maxY = 0;
    auto take = [&](const platform::Rect& r) {
        minX = std::min(minX, r.x);
        minY = std::min(minY, r.y);
        maxX = std::max(maxX, r.x + r.width);
        maxY = std::max(maxY, r.y + r.height);
    };
    for (const auto& o : kivObjects_) {
        // A lane counts with its select rectangle.
        const bool lane = o->kivType() == ObjectTypeGroup &&
                          (o->altCount() == kivGroup::ModeHorizontalLane || o->altCount() == kivGroup::ModeVerticalLane);
        take(lane ? o->selectRect() : o->rect());
    }
    // A link without points covers nothing (its bounds would pull the content to the origin).
    for (const auto& l : kivLinks_)
        if (l->count() > 0) take(l->bounds());
    const double x = std::min(minX, maxX), y = std::min(minY, maxY);
    return {x, y, maxX - x, maxY - y};
}
