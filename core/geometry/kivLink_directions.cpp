// Direction codes of routes and of the sides of objects.
#include <cmath>

#include "core/kivLink.h"
#include "core/kivObject.h"

int64_t kivLink::directionForPort(const platform::Point& p, const std::shared_ptr<kivObject>& obj) {
    if (!obj) return DirectionNone;
    const platform::Rect& r = obj->rect();
    // Exact comparisons: a corner point counts as top, or as left when it is not on the top.
    if (p.y == r.y) return DirectionTop;
    if (p.x == r.x) return DirectionLeft;
    if (p.y == r.y + r.height) return DirectionBottom;
    if (p.x == r.x + r.width) return DirectionRight;
    // Only the line of each edge is compared, not its extent, so this is reached when the point
    // lies on none of the four lines.
    return DirectionNone;
}

// Combines one bit per axis that differs, with y growing downward: from (0, 0) to (30, -20) gives
// right and top, and equal points give DirectionNone.
int64_t kivLink::directionsFrom(const platform::Point& a, const platform::Point& b) {
    int64_t d = DirectionNone;
    if (a.x > b.x) d |= DirectionLeft;
    if (a.x < b.x) d |= DirectionRight;
    if (a.y > b.y) d |= DirectionTop;
    if (a.y < b.y) d |= DirectionBottom;
    return d;
}

// The longer axis wins and a tie goes to the vertical one: (0, 0) to (20, 20) gives bottom.
int64_t kivLink::prefferedDirectionFrom(const platform::Point& a, const platform::Point& b) {
    if (a == b) return DirectionAny;
    if (std::fabs(a.x - b.x) > std::fabs(a.y - b.y)) return a.x > b.x ? DirectionLeft : DirectionRight;
    return a.y > b.y ? DirectionTop : DirectionBottom;
}

int64_t kivLink::prefferedRectDirectionFrom(const platform::Rect& a, const platform::Rect& b) {
    const bool below = a.y > b.y + b.height;
    const bool above = a.y + a.height < b.y;
    const bool right = a.x > b.x + b.width;
    const bool left = a.x + a.width < b.x;
    // The x ranges overlap or touch here, so the way is vertical; rectangles that overlap each
    // other also get bottom.
    if (!right && !left) return below ? DirectionTop : DirectionBottom;
    if (below) return DirectionTop;
    if (above) return DirectionBottom;
    return right ? DirectionLeft : DirectionRight;
}

int64_t kivLink::reverseDirections(int64_t d) {
    // Bits outside DirectionAny are kept. The tests below read d, not r, so that one swap cannot
    // undo another.
    int64_t r = d & ~DirectionAny;
    if (d & DirectionLeft) r |= DirectionRight;
    if (d & DirectionRight) r |= DirectionLeft;
    if (d & DirectionTop) r |= DirectionBottom;
    if (d & DirectionBottom) r |= DirectionTop;
    return r;
}
