// The canvas size: fitted to the content, grown to hold it, and the rectangle the content
// covers.
#include <algorithm>
#include <cmath>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivGroup.h"

namespace {

// An ordinary object's margin in the fitted size, and the smallest fitted content.
constexpr float kExtendMargin = 40;
constexpr float kMinContentWidth = 430, kMinContentHeight = 390;
// The canvas margin: 12 on each side of the content.
constexpr float kEdge = 12, kBothEdges = 24;

// round(v / 10) * 10, halves away from zero, in single precision.
float tens(float v) { return std::round(v / 10.0f) * 10.0f; }

}  // namespace

platform::Size kivDiagramm::getfitSize() {
    float maxX = 0, maxY = 0;
    auto take = [&](const platform::Rect& r) {
        maxX = std::max(maxX, static_cast<float>(r.x + r.width));
        maxY = std::max(maxY, static_cast<float>(r.y + r.height));
    };
    for (const auto& o : kivObjects_) {
        if (o->kivType() == ObjectTypeGroup) take(o->selectRect());
        else take(o->rect().inset(-kExtendMargin, -kExtendMargin));
    }
    for (const auto& l : kivLinks_) take(l->bounds());
    const float w = tens(std::max(maxX - kEdge, kMinContentWidth)) + kBothEdges;
    const float h = tens(std::max(static_cast<float>(footerHeight()) + maxY - kEdge, kMinContentHeight)) + kBothEdges;
    return {w, h};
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
