// Routing of a link's ends and of its whole route.
#include "core/kivLink.h"

// SEAM: kivLink::moveOutPortTo (the router is not built yet: the start point moves, the
// rest of the route stays)
void kivLink::moveOutPortTo(const platform::Point& p) {
    if (count_ > 0 && !points_.empty()) points_[0].point = p;
}

// SEAM: kivLink::moveInPortTo (the router is not built yet: the end point moves, the rest of
// the route stays)
void kivLink::moveInPortTo(const platform::Point& p) {
    if (count_ > 0 && static_cast<int64_t>(points_.size()) >= count_) {
        points_[static_cast<size_t>(count_ - 1)].point = p;
    }
}

// SEAM: kivLink::resetLink (the router is not built yet: the route stays as it is)
void kivLink::resetLink() {}
