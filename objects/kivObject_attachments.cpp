// The attachment blocks of the content layout: the work resources assigned to an object, one
// row each (sign, picture, name, add-mode mark and units), and the object's own location
// allocation with its destination (sign, picture, name, role pictograms).
#include <cmath>
#include <cstdio>

#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivLocation.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "objects/ColorIdentifiers.h"
#include "objects/ContentBlocks.h"
#include "platform/foundation/files/Image.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"

using platform::Rect;
using platform::gfx::Context;

namespace {
// The presence test, the row loop and the search for left-over rows in drawAssignments share this
// filter, so an entry that is null, of another subtype or without a resource takes no room and is
// not counted as dropped.
bool isShown(const std::shared_ptr<kivAssignment>& a) { return a && a->subtype() == kivAssignment::kOwn && a->resource(); }

// A picture filling a rounded square of side `side`, centred and scaled to cover it.
void drawPicture(Context& ctx, const platform::Image& picture, double x, double y, double side) {
    // The clip set below would also cut whatever is drawn later, so it is confined between save
    // and restore.
    ctx.save();
    ctx.beginPath();
    // The corner radius follows the size: a side of 60 gives 5, a side of 26 gives 2.17, rounded
    // to 2.
    ctx.addRoundedRect(Rect{x, y, side, side}, std::round(side * 5 / 60));
    ctx.clip();
    ctx.drawImage(picture, Rect{x, y, side, side}, platform::gfx::ImageFit::AspectFill);
    ctx.restore();
}

// The add-mode mark of an assignment in a square of side g at (x, y).
void drawAddMode(Context& ctx, int32_t mode, double x, double y, double g) {
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.moveTo(x + g / 2, y + 3);
    ctx.lineTo(x + g / 2, y + g - 3);
    ctx.moveTo(x + 3, y + g / 2);
    ctx.lineTo(x + g - 3, y + g / 2);
    if (mode == CalendarAddExclusive) ctx.addEllipse(Rect{x, y, g, g});
    ctx.stroke();
    if (mode == CalendarAddMultiply) {
        ctx.strokeEllipse(Rect{x, y, g, g});
        ctx.fillEllipse(Rect{x + g / 2 - 2, y + g / 2 - 2, 4, 4});
    }
}
}  // namespace

// Returns whether rows were drawn, which drawContent hands to drawAllocationRows as its separator
// flag. y and h change by equal and opposite amounts, so y + h, the bottom edge used by the
// overflow marks, stays put.
bool kivObject::drawAssignments(Context& ctx, double x, double& y, double w, double& h, double lh, int& dropped) {
    if (!assignments_) return false;
    const auto& list = *assignments_;
    bool any = false;
    for (const auto& a : list) any = any || isShown(a);
    if (!any) return false;
    // With lh 14 this asks for 30: the top margin takes 2 and leaves 28, just what the loop wants
    // for a first row.
    if (h < 2 * lh + 2) {
        ++dropped;
        return false;
    }
    const platform::gfx::Font label = boldDescriptionFont();
    const platform::gfx::Font desc = descriptionFont();
    double y0 = y + 2;
    h -= 2;
    size_t i = 0;
    int rows = 0;
    for (; i < list.size() && h >= 2 * lh; ++i) {
        const auto& a = list[i];
        if (!isShown(a)) continue;
        auto resource = a->resource();
        // With lh 14, s is 26: the sign is 13 wide, a picture starts at x + 17, and the text at x
        // + 46 or, without a picture, at x + 17.
        const double s = 2 * lh - 2;
        resource->drawSignInRect(Rect{x, y0 + 5, s / 2, s - 4}, ctx);
        double tx = x + s / 2 + 4;
        if (resource->icon()) {
            drawPicture(ctx, *resource->icon(), tx, y0 + 3, s);
            tx += s + 3;
        }
        std::string name = resource->name().value_or("");
        const double nw = x + w - tx;
        if (resource->shortName() && (name.empty() || platform::gfx::measureText(name, label).width > nw))
            name = *resource->shortName();
        if (name.empty()) name = "?";
        const double nameHeight = ctx.drawText(name, Rect{tx, y0, nw, h}, label, ctx.fillColor()).height;
        double y1 = y0 + nameHeight;
        h -= nameHeight;
        // When the name has used up the room, the mark and the units are left out without counting
        // as dropped.
        if (h >= 0.7 * lh) {
            drawAddMode(ctx, a->addMode(), tx, y1 + 2, lh - 2);
            char units[32];
            std::snprintf(units, sizeof units, "%.0f%%", a->units());
            const double uh =
                ctx.drawText(units, Rect{tx + lh, y1, x + w - tx - lh, h}, desc, ctx.fillColor()).height;
            y1 += uh + 2;
            h -= uh + 2;
        }
        // A short row is stretched to two lines so that the next one clears the sign: with lh 14,
        // a name 14 high and no units line adds 14. Since the loop asked for 2 * lh on entry, this
        // cannot push h below zero.
        if (y1 - y0 < 2 * lh) {
            h -= y0 + 2 * lh - y1;
            y1 = y0 + 2 * lh;
        }
        y0 = y1;
        ++rows;
    }
    // i stands at the first entry the loop did not reach. One shown entry from there on counts as
    // a single dropped block, however many follow.
    for (; i < list.size(); ++i)
        if (isShown(list[i])) {
            ++dropped;
            break;
        }
    y = y0 + 3;
    h -= 3;
    return rows > 0;
}

bool drawAllocationRows(kivObject& object, Context& ctx, double x, double& y, double w, double& h, double lh,
                        int& dropped, bool separator) {
    auto allocation = object.allocation();
    // An allocation inherited from a parent or a group is not shown here.
    if (!allocation || allocation->object().get() != &object) return false;
    if (h < lh + 8 + (separator ? 3 : 0)) {
        ++dropped;
        return false;
    }
    y += 2;
    h -= 2;
    ctx.save();
    if (separator) {
        ctx.setLineWidth(0.5);
        ctx.beginPath();
        ctx.moveTo(x, y);
        ctx.lineTo(x + w, y);
        ctx.stroke();
        y += 2;
        h -= 2;
    }
    kivObject::setStrokeColor(ctBaseText, ctx);
    kivObject::setFillColor(ctBaseText, ctx);
    auto destination = object.destinationAllocation();
    double lx = x;
    // The connector needs room for two rows, 44 with lh 14; below that the first row keeps the
    // full width.
    if (destination && h >= 2 * lh + 16) {
        const double ra = std::round(lh / 2 + 4);
        ctx.setLineWidth(1);
        ctx.setLineDash(0, {3, 3});
        ctx.beginPath();
        ctx.moveTo(x + ra, y + ra);
        // The arc runs from the top of its circle round the left side to the bottom, where the
        // arrowhead's tip sits. With lh 14, ra is 11, so it spans y + 11 to y + 33, about the
        // middles of the two signs.
        ctx.addArc(x + ra, y + 2 * ra, ra, 3 * M_PI / 2, M_PI / 2, 1);
        ctx.stroke();
        ctx.setLineDash(0, {});
        const double hl = ra / 2, tx = x + ra, ty = y + 3 * ra;
        ctx.beginPath();
        ctx.moveTo(tx, ty);
        ctx.lineTo(tx - 1.3 * hl, ty + 0.2 * hl);
        ctx.lineTo(tx - hl, ty - hl);
        ctx.closePath();
        ctx.fill();
        lx = x + lh / 2 + 4;
    }
    const platform::gfx::Font label = object.boldDescriptionFont();
    // Captures y, h and lx by reference, so a second call lands below the first. An allocation
    // without a location still uses up a row's height.
    auto row = [&](const std::shared_ptr<kivAllocation>& a) {
        const double ry = y + 1;
        if (auto location = a->location()) {
            location->drawSignInRect(Rect{lx, ry + 1, lh + 4, lh + 4}, ctx);
            std::string name = location->name().value_or("");
            const double room = w - lh - 10;
            const bool narrow = platform::gfx::measureText(name, label).width > room;
            // A name too wide for the row switches to the shortest one and also gives up the
            // picture.
            if (narrow) name = location->shortestName();
            double nx = lx + lh + 8;
            if (location->icon() && !narrow && w >= lh + 6) {
                drawPicture(ctx, *location->icon(), lx + lh + 8, ry, lh + 6);
                nx = lx + 2 * lh + 18;
            }
            const double nw = ctx.drawText(name, Rect{nx, ry + 3, x + w - nx, lh + 9}, label, ctx.fillColor()).width;
            // Each call returns the role set for the next round; the loop ends at zero or when no
            // more than lh + 6 of width is left.
            uint64_t roles = a->locationRoles();
            for (double rx = nx + nw + 2; roles != 0 && x + w - rx > lh + 6; rx += lh + 4)
                roles = kivLocation::drawlocationRoleIcon(roles, Rect{rx, ry, lh + 6, lh + 4}, ctx);
        }
        y = ry + lh + 8;
        h -= lh + 9;
    };
    row(allocation);
    if (destination) {
        if (h >= lh + 8) row(destination);
        else ++dropped;
    }
    ctx.restore();
    return true;
}
