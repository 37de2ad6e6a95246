/*
 * Draws a work resource as a badge and, in edit state, turns a finished touch into a call to the
 * receiver. The two setters here ask for a redraw because drawRect reads the resource and the edit
 * flag afresh on each pass.
 */
#include "management/kivWorkResourceIconView.h"

#include "core/kivWorkResource.h"
#include "management/kivResourceBadge.h"
#include "platform/foundation/files/Image.h"
#include "platform/graphics/Context.h"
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
    const Color ink = isLightContent_ ? Color::white(1) : Color::black();
    // Binding the conditional's result to a reference keeps it alive to the end of the function,
    // so the raw pointer passed to draw stays valid.
    const auto& picture = resource_ ? resource_->icon() : nullptr;
    kivResourceBadge::draw(ctx, bounds(), picture.get(), ink.withAlpha(0.1), [&](const Rect& sign) {
        ctx.setFillColor(ink);
        ctx.setStrokeColor(ink);
        // A set resource wins over ghost mode; with neither, the sign area stays empty.
        if (resource_)
            resource_->drawSignInRect(sign, ctx);
        else if (isGhostSign_)
            kivWorkResource::drawManSignInRect(sign, ctx);
    }, isEdit_);
}

void kivWorkResourceIconView::touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) {
    // The locked pointer keeps the receiver alive during the call.
    auto receiver = receiver_.lock();
    if (isEdit_ && receiver) {
        receiver->editWorkResourceIcon();
        return;
    }
    View::touchesEnded(touches, event);
}
