/*
 * Draws the pictograms of a role mask side by side and sizes itself to hold them. Setting the mask
 * changes the frame's width at once, so an owner that lays out around the strip must read the
 * width afterwards.
 */
#include "management/kivLocationRolesIconView.h"

#include <algorithm>
#include <cmath>

#include "core/kivLocation.h"
#include "platform/graphics/Context.h"

using platform::Rect;
using platform::gfx::Color;

kivLocationRolesIconView::kivLocationRolesIconView(const Rect& frame) : View(frame) {}

double kivLocationRolesIconView::widthForRoles(uint64_t roles) {
    // No pictogram or one gives 30, three give 70.
    return std::max(30.0, 20.0 * static_cast<double>(kivLocation::locationRoleIconCount(roles)) + 10.0);
}

void kivLocationRolesIconView::setLocationRoles(uint64_t roles) {
    locationRoles_ = roles;
    Rect f = frame();
    f.width = widthForRoles(roles);
    setFrame(f);
    setNeedsDisplay();
}

void kivLocationRolesIconView::drawRect(platform::gfx::Context& ctx, const Rect&) {
    const Rect b = bounds();
    ctx.save();
    ctx.beginPath();
    ctx.addRoundedRect(b, std::round(b.height * 5 / 50));
    ctx.clip();
    ctx.setFillColor(Color::black().withAlpha(0.1));
    ctx.fillRect(b);
    ctx.setFillColor(Color::black());
    ctx.setStrokeColor(Color::black());
    // Each square draws one pictogram (which may stand for several roles) and hands on the rest.
    uint64_t rest = locationRoles_;
    const int64_t count = kivLocation::locationRoleIconCount(locationRoles_);
    // Squares are 24 wide but step by 20, so neighbours overlap by 4; the third of three spans 43
    // to 67 within a width of 70.
    for (int64_t i = 0; i < count; ++i)
        rest = kivLocation::drawlocationRoleIcon(rest, {b.x + 3 + 20.0 * static_cast<double>(i), b.y + 3, 24, 24}, ctx);
    ctx.restore();
}
