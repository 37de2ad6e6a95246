// The signs of work resources: person, equipment and company, filled with the context's
// current fill colour.
#include <cmath>

#include "core/kivWorkResource.h"
#include "platform/graphics/Context.h"

// A type other than equipment or company, unknown values included, gets the person sign.
void kivWorkResource::drawSignInRect(const platform::Rect& r, platform::gfx::Context& ctx) const {
    switch (resourceType_) {
        case WorkResourceEquipment:
            drawEquipmentSignInRect(r, ctx);
            break;
        case WorkResourceCompany:
            drawCompanySignInRect(r, ctx);
            break;
        default:
            drawManSignInRect(r, ctx);
            break;
    }
}

// Every size comes from the height; the width only sets the centre, so a narrow rectangle does not
// shrink the sign. With y = 0 and h = 100 the body is 34 wide, its shoulders peak at 42 - 17 = 25,
// and the head ends at 22, leaving a gap of 3.
void kivWorkResource::drawManSignInRect(const platform::Rect& r, platform::gfx::Context& ctx) {
    const double h = r.height, y = r.y, c = r.x + r.width / 2;
    ctx.beginPath();
    ctx.moveTo(c - 0.11 * h, y + h);
    ctx.lineTo(c - 0.11 * h, y + 0.7 * h);
    ctx.lineTo(c - 0.17 * h, y + 0.7 * h);
    ctx.lineTo(c - 0.17 * h, y + 0.42 * h);
    // The shoulders: the upper half circle, left to right through the top point.
    ctx.addArc(c, y + 0.42 * h, 0.17 * h, M_PI, 2 * M_PI, 0);
    ctx.lineTo(c + 0.17 * h, y + 0.7 * h);
    ctx.lineTo(c + 0.11 * h, y + 0.7 * h);
    ctx.lineTo(c + 0.11 * h, y + h);
    ctx.closePath();
    ctx.fill();
    ctx.fillEllipse(platform::Rect{c - 0.11 * h, y, 0.22 * h, 0.22 * h});
}

// The inset is a tenth of the height on all four sides, width included. The outline is lopsided:
// for a height of 100, h is 80 and it reaches 26.4 left of the centre but 33.6 right.
void kivWorkResource::drawEquipmentSignInRect(const platform::Rect& r, platform::gfx::Context& ctx) {
    const double inset = 0.1 * r.height;
    const double x = r.x + inset, y = r.y + inset, w = r.width - 2 * inset, h = r.height - 2 * inset;
    const double c = x + w / 2;
    const double pts[][2] = {
        {c - 0.11 * h, y + h},        {c - 0.11 * h, y + 0.3 * h},  {c - 0.33 * h, y + 0.3 * h},
        {c - 0.33 * h, y + 0.06 * h}, {c - 0.11 * h, y + 0.06 * h}, {c - 0.11 * h, y},
        {c + 0.11 * h, y},            {c + 0.11 * h, y + 0.06 * h}, {c + 0.23 * h, y + 0.06 * h},
        {c + 0.42 * h, y + 0.3 * h},  {c + 0.11 * h, y + 0.3 * h},  {c + 0.11 * h, y + h},
    };
    ctx.beginPath();
    ctx.moveTo(pts[0][0], pts[0][1]);
    for (size_t i = 1; i < std::size(pts); ++i) ctx.lineTo(pts[i][0], pts[i][1]);
    // Adds the bottom edge, from the last point back to the first.
    ctx.closePath();
    ctx.fill();
}

void kivWorkResource::drawCompanySignInRect(const platform::Rect& r, platform::gfx::Context& ctx) {
    const double h = r.height, y = r.y, c = r.x + r.width / 2;
    // The two front figures are 0.82 of the height and stand on the bottom edge: for y = 0 and h =
    // 100, s = 82 and t = 18.
    const double s = 0.82 * h, t = y + h - s;
    drawManSignInRect(platform::Rect{c - 0.73 * s, t, s, s}, ctx);
    drawManSignInRect(platform::Rect{c - 0.27 * s, t, s, s}, ctx);
    // The third figure is only a head, centred between the other two, whose centres lie 0.23 * s
    // to either side.
    ctx.fillEllipse(platform::Rect{c - 0.11 * s, y, 0.22 * s, 0.22 * s});
}
