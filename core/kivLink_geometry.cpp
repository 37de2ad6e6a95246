// Measures of a link along its route, and its class from the classes of its ends.
#include <algorithm>
#include <cmath>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
#include "platform/foundation/text/Localization.h"

namespace {
constexpr const char* kMaterialLinkKey = "material control link";
constexpr const char* kDataLinkKey = "data control link";
constexpr const char* kDescriptionLinkKey = "description link";
}  // namespace

// Description outranks data, and data outranks material: a data source with a description target
// makes a description link. Any other pair, missing ends included, is material, so LinkClassNone
// is never returned.
int32_t kivLink::linkClass() const {
    const int32_t source = from_ ? from_->kivTypeClass() : LinkClassNone;
    const int32_t target = to_ ? to_->kivTypeClass() : LinkClassMaterial;
    if (source == LinkClassDescription || target == LinkClassDescription) return LinkClassDescription;
    if (source == LinkClassData || target == LinkClassData) return LinkClassData;
    return LinkClassMaterial;
}

std::string kivLink::linkClassDescription() const {
    switch (linkClass()) {
        case LinkClassDescription: return platform::localized(kDescriptionLinkKey);
        case LinkClassData: return platform::localized(kDataLinkKey);
        default: return platform::localized(kMaterialLinkKey);
    }
}

// One hidden end is enough to hide the link; a missing end does not hide it.
bool kivLink::isHidden() const { return (from_ && from_->isHidden()) || (to_ && to_->isHidden()); }

// For the route (0,0), (30,0), (30,40) this gives 70. moveFromEnd measures segments the same way,
// which is what lets middlePoint pass it half of this length. Fewer than two points give 0.
float kivLink::length() const {
    float sum = 0;
    for (int64_t i = 1; i < count_; ++i) {
        const auto& a = points_[static_cast<size_t>(i - 1)].point;
        const auto& b = points_[static_cast<size_t>(i)].point;
        sum += static_cast<float>(std::fabs(b.x - a.x) + std::fabs(b.y - a.y));
    }
    return sum;
}

// Uses up `d` segment by segment from the end. On (0,0), (100,0), (100,50) with d 70, the last
// segment takes 50 and the remaining 20 lead back from (100,0) to (80,0). An empty route gives a
// zero point, a single point is returned whatever `d` is.
platform::Point kivLink::moveFromEnd(float d) const {
    if (count_ == 0) return {};
    if (count_ == 1) return points_[0].point;
    float rest = d;
    for (int64_t i = count_ - 1; i > 0; --i) {
        const auto& later = points_[static_cast<size_t>(i)].point;
        const auto& earlier = points_[static_cast<size_t>(i - 1)].point;
        const float len = static_cast<float>(std::fabs(later.x - earlier.x) + std::fabs(later.y - earlier.y));
        if (len >= rest || rest == 0) {
            platform::Point p = later;
            // Only one coordinate moves, as segments are taken to run along an axis: y when both x
            // are equal, otherwise x.
            if (later.x == earlier.x) p.y += earlier.y < later.y ? -rest : rest;
            else p.x += earlier.x < later.x ? -rest : rest;
            return p;
        }
        rest -= len;
    }
    return points_[static_cast<size_t>(count_ - 2)].point;
}

namespace {

// A route's bounds, gathered point by point in single precision: the first point grown by 9,
// the others by 3.
class RouteBounds {
public:
    // The order of the points matters, because the first one gets the wider margin. (0,0) then
    // (100,0) gives x from -9 to 103 and y from -9 to 9, as the second point's margin of 3 falls
    // inside the first's height.
    void add(const platform::Point& p) {
        const float grow = any_ ? 3.0f : 9.0f;
        const float px = static_cast<float>(p.x), py = static_cast<float>(p.y);
        if (!any_) {
            any_ = true;
            x0_ = px - grow, y0_ = py - grow, x1_ = px + grow, y1_ = py + grow;
            return;
        }
        x0_ = std::min(x0_, px - grow), y0_ = std::min(y0_, py - grow);
        x1_ = std::max(x1_, px + grow), y1_ = std::max(y1_, py + grow);
    }
    platform::Rect rect() const { return any_ ? platform::Rect{x0_, y0_, x1_ - x0_, y1_ - y0_} : platform::Rect{}; }

private:
    // Tells an empty box from one at the origin: the first point sets the edges instead of being
    // merged with the initial zeros.
    bool any_ = false;
    float x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
};

}  // namespace

platform::Rect kivLink::bounds() const {
    RouteBounds b;
    for (int64_t i = 0; i < count_; ++i) b.add(points_[static_cast<size_t>(i)].point);
    return b.rect();
}

// An empty route returns without being marked for saving. Otherwise the link is marked even when
// it has no diagram to tell.
void kivLink::translate(double dx, double dy) {
    if (count_ == 0) return;
    // The bounds before and after, gathered in the pass that moves the points: the diagram's
    // index leaves a link that stays within its cells as it is (a dragged selection moves
    // every link at every move).
    RouteBounds before, after;
    for (int64_t i = 0; i < count_; ++i) {
        platform::Point& p = points_[static_cast<size_t>(i)].point;
        // `p` refers to the stored point, so the old place has to be gathered before the shift and
        // the new one after it.
        before.add(p);
        p.x += dx;
        p.y += dy;
        after.add(p);
    }
    setIsNeedSave(true);
    if (const auto d = diagramm_.lock()) {
        // Both boxes come from the same class that bounds() uses, so they equal what bounds()
        // would have given before and after the move.
        d->memberLinkChanged(*this, before.rect(), after.rect());
        d->objectChanged();
    }
}
