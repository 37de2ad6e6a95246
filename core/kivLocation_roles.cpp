// Role texts and role pictograms of locations. A role mask is shown as a row of slots; each
// call draws one slot and hands back the roles still to draw.
#include <algorithm>
#include <cmath>

#include "core/kivLocation.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Context.h"

namespace {

// One row of the role table: the mask bit and the localisation keys of the full name and of the
// letter.
struct RoleText {
    uint64_t bit;
    const char* name;
    const char* letter;
};

// The fixed listing order (not the bit order).
constexpr RoleText kRoles[] = {
    {kivLocation::kWarehouse, "Warehouse", "Warehouse letter"},
    {kivLocation::kWorkplace, "Workplace", "Workplace letter"},
    {kivLocation::kHome, "Home", "Home letter"},
    {kivLocation::kLandmark, "Landmark", "Landmark letter"},
    {kivLocation::kSource, "Source", "Source letter"},
    {kivLocation::kDestination, "Destination", "Destination letter"},
};
constexpr const char* kListSeparator = ", ";

// Rounds to a whole number in single precision, with halves going away from zero: a height of 21
// gives 21 / 14 = 1.5 and so 2.
double roundRoleValue(double v) { return std::round(static_cast<float>(v)); }

// Only adds to the current path. The caller begins the path and strokes it, so several segments
// share one stroke.
void segment(platform::gfx::Context& ctx, double x0, double y0, double x1, double y1) {
    ctx.moveTo(x0, y0);
    ctx.lineTo(x1, y1);
}

// The head is an open chevron at the lower end: `head` is its height and `half` its reach to each
// side of the shaft.
void downArrow(platform::gfx::Context& ctx, double x, double top, double tip, double head, double half) {
    segment(ctx, x, top, x, tip);
    ctx.moveTo(x - half, tip - head);
    ctx.lineTo(x, tip);
    ctx.lineTo(x + half, tip - head);
}

// Mirrors downArrow, with the chevron at `top`; here the fourth argument is the plain end of the
// shaft.
void upArrow(platform::gfx::Context& ctx, double x, double top, double bottom, double head, double half) {
    segment(ctx, x, top, x, bottom);
    ctx.moveTo(x - half, top + head);
    ctx.lineTo(x, top);
    ctx.lineTo(x + half, top + head);
}

}  // namespace

// Names a single role, the first match in listing order. For mask 40 (landmark 32 and source 8)
// that is the landmark, although its bit is the higher one.
std::string kivLocation::locationRoleName(uint64_t mask) {
    for (const auto& role : kRoles) {
        if (mask & role.bit) return platform::localized(role.name);
    }
    // Reached for an empty mask or one that holds only unknown bits.
    return "";
}

std::string kivLocation::locationRolesList(uint64_t mask) {
    std::string out;
    for (const auto& role : kRoles) {
        if (!(mask & role.bit)) continue;
        // The separator goes before every name but the first, so the list has none at either end.
        if (!out.empty()) out += kListSeparator;
        out += platform::localized(role.name);
    }
    return out;
}

// Same order as locationRolesList, but the letters are joined without a separator.
std::string kivLocation::locationRolesLetters(uint64_t mask) {
    std::string out;
    for (const auto& role : kRoles) {
        if (mask & role.bit) out += platform::localized(role.letter);
    }
    return out;
}

// Must agree with drawlocationRoleIcon, where a slot holds at most one inner mark and one top
// part. Mask 29 (warehouse, home, source, destination) has 1 mark and 2 tops, so it needs 2 slots.
int64_t kivLocation::locationRoleIconCount(uint64_t mask) {
    int64_t marks = 0;
    for (uint64_t bit : {kWarehouse, kWorkplace, kLandmark}) {
        if (mask & bit) ++marks;
    }
    // Source and destination share one slot, so together they count as a single top.
    bool arrows = (mask & (kSource | kDestination)) != 0;
    int64_t tops = (mask & kHome) ? (arrows ? 2 : 1) : (arrows ? 1 : 0);
    return std::max(marks, tops);
}

// To show a whole mask, feed the result into the next call, once per slot counted by
// locationRoleIconCount. Unknown bits are never cleared, so the result need not reach 0.
uint64_t kivLocation::drawlocationRoleIcon(uint64_t mask, const platform::Rect& r, platform::gfx::Context& ctx) {
    if (mask == 0) return 0;
    // The line unit is a fourteenth of the height and at least 1, so small icons keep visible
    // lines.
    const double b = std::max(1.0, roundRoleValue(r.height / 14));
    const double x = r.x + b, y = r.y + b, w = r.width - 2 * b, h = r.height - 2 * b;
    // The square takes the lower 60% of the inset height and is centred across; the top part uses
    // the space above it. A 28 by 28 rectangle gives b = 2, h = 24 and s = 14.4.
    const double s = 0.6 * h;
    const double x0 = x + (w - s) / 2, y0 = y + h - s, x1 = x0 + s, c = x0 + s / 2;
    const double e = s / 5, q = s / 4, f = s / 6;
    uint64_t done = 0;
    bool roof = false, walls = false, mark = false;

    // The top part: arrows or a roof.
    if ((mask & kSource) && (mask & kDestination)) {
        ctx.setLineWidth(b / 2);
        ctx.beginPath();
        // The arrows stand over the quarter points of the square. Their half width s/5 is less
        // than s/4, so the heads do not meet.
        downArrow(ctx, x0 + q, y, y0 - b, q, e);
        upArrow(ctx, x0 + 3 * q, y, y0, q, e);
        ctx.stroke();
        done |= kSource | kDestination;
    } else if (mask & kHome) {
        ctx.setLineWidth(b);
        ctx.beginPath();
        ctx.moveTo(x0, y0);
        ctx.lineTo(c, y + e);
        ctx.lineTo(x1, y0);
        // With a warehouse only the roof is drawn here, and the square follows below. Otherwise
        // the path goes on around the walls, and `walls` stops the square from being stroked
        // twice.
        if (!(mask & kWarehouse)) {
            ctx.lineTo(x1, y0 + s);
            ctx.lineTo(x0, y0 + s);
            ctx.lineTo(x0, y0);
            walls = true;
        }
        ctx.stroke();
        roof = true;
        done |= kHome;
    } else if (mask & kDestination) {
        ctx.setLineWidth(b / 2);
        ctx.beginPath();
        downArrow(ctx, c, y, y0 - b, q, q);
        ctx.stroke();
        done |= kDestination;
    } else if (mask & kSource) {
        ctx.setLineWidth(b / 2);
        ctx.beginPath();
        upArrow(ctx, c, y, y0, q, q);
        ctx.stroke();
        done |= kSource;
    }

    // The mark inside the square.
    const double ix = x0 + f, iy = y0 + f, n = s - 2 * f;
    // One mark per slot, in the order warehouse, workplace, landmark; the others stay in the
    // returned mask for later slots.
    if (mask & kWarehouse) {
        ctx.setLineWidth(b / 2);
        ctx.beginPath();
        segment(ctx, x0, y0 + s / 2, x1, y0 + s / 2);
        segment(ctx, c, y0, c, y0 + s);
        ctx.stroke();
        done |= kWarehouse;
        mark = true;
    } else if (mask & kWorkplace) {
        ctx.setLineWidth(b / 2);
        ctx.beginPath();
        segment(ctx, ix + n / 3, iy, ix, iy + n / 3);
        segment(ctx, ix + n - n / 3, iy, ix + n, iy + n / 3);
        // Each handle starts at the middle of its head stroke, (n/6, n/6) in from the corner, and
        // runs to the opposite lower corner.
        segment(ctx, ix + n / 6, iy + n / 6, ix + n, iy + n);
        segment(ctx, ix + n - n / 6, iy + n / 6, ix, iy + n);
        ctx.stroke();
        done |= kWorkplace;
        mark = true;
    } else if (mask & kLandmark) {
        ctx.setLineWidth(b / 2);
        ctx.beginPath();
        segment(ctx, ix + n / 2, iy, ix + n / 2, iy + n);
        segment(ctx, ix, iy + n / 2, ix + n, iy + n / 2);
        segment(ctx, ix + n / 6, iy + n / 6, ix + n - n / 6, iy + n - n / 6);
        segment(ctx, ix + n - n / 6, iy + n / 6, ix + n / 6, iy + n - n / 6);
        ctx.stroke();
        done |= kLandmark;
        mark = true;
    }

    if (!walls) {
        ctx.setLineWidth(b);
        ctx.strokeRect(platform::Rect{x0, y0, s, s});
    }
    // A door is drawn only in a house whose square holds no other mark.
    if (roof && !mark) {
        // The door of a house.
        ctx.setLineWidth(b / 2);
        ctx.strokeRect(platform::Rect{x0 + s / 3, y0 + b, s / 3, s / 6 + s / 3});
    }
    return mask & ~done;
}
