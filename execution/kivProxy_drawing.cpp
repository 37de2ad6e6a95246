// The proxy's face: a card with one square corner; with a master it shows the name of the
// master's diagram, a badge leading to the master, and the master drawn inside its frame.
#include <numbers>
#include <algorithm>
#include <cmath>

#include "execution/kivProxy.h"
#include "objects/ColorIdentifiers.h"
#include "objects/kivIconView.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Text.h"

using platform::Rect;
using platform::gfx::Context;
using platform::gfx::LineCap;
using platform::gfx::Path;

namespace {

// Room the badge takes at the right of the content.
constexpr double kBadgeRoom = 24;
// The smallest height of the name line.
constexpr double kNameLine = 16;

// Runs clockwise from the top edge; the bottom left is the square corner. For a 100 by 50 card at
// the origin with r 10, the arcs centre on (90,10), (90,40) and (10,10), and the line between the
// last two goes to (0,50).
Path proxyOutline(const Rect& rc, double r) {
    const double x = rc.x, y = rc.y, w = rc.width, h = rc.height;
    Path p;
    p.moveTo(x + r, y);
    p.addArc(x + w - r, y + r, r, -std::numbers::pi / 2, 0, 0);
    p.addArc(x + w - r, y + h - r, r, 0, std::numbers::pi / 2, 0);
    p.lineTo(x, y + h);
    p.addArc(x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2, 0);
    p.close();
    return p;
}

}  // namespace

Rect kivProxy::fullContentRectFor(const Rect& r) { return kivObject::contentRectFor(r); }

// Narrows the content only when there is a badge. The badge itself is placed from
// fullContentRectFor, so this cut does not shift it.
Rect kivProxy::contentRectFor(const Rect& r) {
    Rect c = fullContentRectFor(r);
    if (master()) c.width -= kBadgeRoom;
    return c;
}

void kivProxy::draw(Context& ctx, const Rect& r) {
    const double x = r.x, y = r.y, w = r.width, h = r.height, radius = gR_;
    const int32_t state = timingState();
    auto m = master();
    ctx.save();
    ctx.setLineCap(LineCap::Square);
    // Without a master the border (and its shadow) take the comment colour.
    const std::optional<int32_t> border = m ? std::nullopt : std::optional<int32_t>(ctComment);
    drawOutline(ctx, proxyOutline(r, radius), state, LineCap::Square, border);
    if (state == TimingStateFailed) {
        // 1 - cos 45° is about 0.293, so c is how far, along each axis, the middle of a rounded
        // corner lies from the card's corner. With radius 10 the cross starts 2.93 in; at the
        // square bottom left it runs right to the corner.
        const double c = 0.293 * radius;
        ctx.setLineWidth(1);
        ctx.beginPath();
        ctx.moveTo(x + c, y + c);
        ctx.lineTo(x + w - c, y + h - c);
        ctx.moveTo(x + w - c, y + c);
        ctx.lineTo(x, y + h);
        ctx.stroke();
    }
    ctx.restore();

    ctx.save();
    setFillColor(ctBaseText, ctx);
    setStrokeColor(ctBaseText, ctx);
    drawCompleteBonus(ctx, r);
    const Rect c = fullContentRectFor(r);
    if (m) {
        // With a content width of 200 the badge spans 180 to 198, inside the 24 kept free of the
        // name. The arrow in it is centred on by + 9, half its height.
        const double bx = c.x + c.width - 20, by = c.y + 3;
        ctx.setLineWidth(3);
        ctx.beginPath();
        ctx.addRoundedRect(Rect{bx, by, 18, 18}, 3);
        ctx.stroke();
        ctx.setLineWidth(2);
        ctx.beginPath();
        ctx.moveTo(bx + 0.6, by + 9);
        ctx.lineTo(bx + 14, by + 9);
        ctx.moveTo(bx + 6, by + 4.5);
        ctx.lineTo(bx + 13.5, by + 9);
        ctx.lineTo(bx + 6, by + 13.5);
        ctx.stroke();
        const std::string name = name_.value_or("");
        const auto drawn = ctx.drawText(name, Rect{c.x, c.y, c.width - kBadgeRoom, c.height}, nameFont(),
                                        getColor(ctBaseText).color);
        const double t = std::max(drawn.height, kNameLine) + 3;
        // The master goes below the name with a margin of 6 on each side. For a content of 200 by
        // 100 and a name 20 high, t is 23 and the frame is 188 by 65; a card too small for a frame
        // shows no master.
        const Rect inner{c.x + 6, c.y + t + 6, c.width - 12, c.height - t - 12};
        if (inner.width > 0 && inner.height > 0) m->draw(ctx, inner);
    } else {
        drawContent(ctx, contentRectFor(r));
    }
    ctx.restore();
}

Rect kivProxy::nameRect() {
    if (!master()) return kivObject::nameRect();
    const Rect c = contentRectFor(rect_);
    const double width = c.width - kBadgeRoom;
    // An empty name still gets a line of this height, so the rect does not collapse.
    double h = kNameLine;
    if (name_ && !name_->empty())
        h = std::max(h, platform::gfx::measureText(*name_, nameFont(), platform::Size{width, c.height}).height);
    return Rect{c.x, c.y, width, h};
}

Rect kivProxy::descriptionRect() {
    // The master's picture takes the space below the name, so the description gets an empty rect.
    if (master()) return Rect{};
    return kivObject::descriptionRect();
}

void kivProxy::drawIcon(Context& ctx, const Rect& r) {
    if (haveDrillDown()) {
        kivObject::drawIcon(ctx, r);
    } else {
        kivIconView::drawIcon(iconProxy, ctx, r);
    }
}

bool kivProxy::isDrillDownPress(const platform::Point& p) {
    if (!master()) return false;
    // The press area is 40 by 40, larger than the badge, and is measured from rect_. With gH_ 10
    // and a width of 200 it covers x from 160 to 200.
    return Rect{rect_.x + rect_.width - gH_ - 30, rect_.y, 40, 40}.contains(p);
}
