/*
 * Paints a badge in layers inside one rounded clip: background, then picture or sign, then the
 * edit band. Save and restore bracket the drawing, so the clip and the colours set here or by the
 * sign callback do not leak to the caller.
 */
#include "management/kivResourceBadge.h"

#include <algorithm>

#include "management/kivLocationIconView.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"

using platform::Rect;
using platform::gfx::Color;

namespace kivResourceBadge {

Rect signRect(const Rect& b) {
    // An inset of 2r on each side takes 4r off the size: with r = 5, a 60 by 60 badge gives a 40
    // by 40 sign area.
    const double r = kivLocationIconView::cornerRadius(b.height);
    return {b.x + 2 * r, b.y + 2 * r, b.width - 4 * r, b.height - 4 * r};
}

void draw(platform::gfx::Context& ctx, const Rect& b, const platform::Image* picture, const Color& background,
          const std::function<void(const Rect&)>& drawSign, bool edit) {
    ctx.save();
    ctx.beginPath();
    ctx.addRoundedRect(b, kivLocationIconView::cornerRadius(b.height));
    ctx.clip();
    ctx.setFillColor(background);
    ctx.fillRect(b);
    // The size test also guards the divisions below; a picture of zero size gives way to the sign.
    if (picture && picture->size().width > 0 && picture->size().height > 0) {
        const auto size = picture->size();
        // The larger ratio makes the picture cover the badge: 200 by 100 in 60 by 60 gives
        // max(0.3, 0.6) = 0.6, hence 120 by 60, starting 30 left of the badge.
        const double f = std::max(b.width / size.width, b.height / size.height);
        const double w = size.width * f, h = size.height * f;
        ctx.drawImage(*picture, {b.x + (b.width - w) / 2, b.y + (b.height - h) / 2, w, h});
    } else if (drawSign) {
        drawSign(signRect(b));
    }
    if (edit) {
        const Rect band{b.x, b.y + b.height - 15, b.width, 15};
        ctx.setFillColor(Color::black().withAlpha(0.3));
        ctx.fillRect(band);
        ctx.drawText(platform::localized("Edit"), band, platform::gfx::Font::systemFont(12), Color::white(1),
                     platform::gfx::TextAlignment::Center);
    }
    ctx.restore();
}

}  // namespace kivResourceBadge
