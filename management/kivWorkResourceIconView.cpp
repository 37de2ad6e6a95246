#include "management/kivWorkResourceIconView.h"

#include <algorithm>

#include "core/kivWorkResource.h"
#include "management/kivLocationIconView.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/ui/views/Touch.h"

using platform::Rect;
using platform::gfx::Color;

kivWorkResourceIconView::kivWorkResourceIconView(std::shared_ptr<kivWorkResource> resource, const Rect& frame)
    : View(frame), resource_(std::move(resource)) {
    setBackgroundColor(Color::clear());
}

void kivWorkResourceIconView::setWorkResource(std::shared_ptr<kivWorkResource> resource) {
    resource_ = std::move(resource);
    setNeedsDisplay();
}

void kivWorkResourceIconView::setIsEdit(bool edit) {
    isEdit_ = edit;
    setNeedsDisplay();
}

void kivWorkResourceIconView::drawRect(platform::gfx::Context& ctx, const Rect&) {
    const Rect b = bounds();
    const double r = kivLocationIconView::cornerRadius(b.height);
    ctx.save();
    ctx.beginPath();
    ctx.addRoundedRect(b, r);
    ctx.clip();
    ctx.setFillColor(isLightContent_ ? Color::white(1).withAlpha(0.1) : Color::black().withAlpha(0.1));
    ctx.fillRect(b);
    const auto& icon = resource_ ? resource_->icon() : nullptr;
    if (icon && icon->size().width > 0 && icon->size().height > 0) {
        // The picture covers the square; what overflows is clipped.
        const auto size = icon->size();
        const double f = std::max(b.width / size.width, b.height / size.height);
        const double w = size.width * f, h = size.height * f;
        ctx.drawImage(*icon, {b.x + (b.width - w) / 2, b.y + (b.height - h) / 2, w, h});
    } else {
        const Rect sign{b.x + 2 * r, b.y + 2 * r, b.width - 4 * r, b.height - 4 * r};
        const Color c = isLightContent_ ? Color::white(1) : Color::black();
        ctx.setFillColor(c);
        ctx.setStrokeColor(c);
        if (resource_)
            resource_->drawSignInRect(sign, ctx);
        else if (isGhostSign_)
            kivWorkResource::drawManSignInRect(sign, ctx);
    }
    if (isEdit_) {
        const Rect band{b.x, b.y + b.height - 15, b.width, 15};
        ctx.setFillColor(Color::black().withAlpha(0.3));
        ctx.fillRect(band);
        ctx.drawText(platform::localized("Edit"), band, platform::gfx::Font::systemFont(12), Color::white(1),
                     platform::gfx::TextAlignment::Center);
    }
    ctx.restore();
}

void kivWorkResourceIconView::touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) {
    auto receiver = receiver_.lock();
    if (isEdit_ && receiver) {
        receiver->editWorkResourceIcon();
        return;
    }
    View::touchesEnded(touches, event);
}
