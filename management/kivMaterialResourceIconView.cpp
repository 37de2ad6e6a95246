/*
 * Paints a resource's badge by handing its picture and a sign-drawing callback to the shared badge
 * routine, and turns a finished touch into a call to the receiver. The setters request a redraw,
 * so the next drawRect picks up the new resource or edit state.
 */
#include "management/kivMaterialResourceIconView.h"

#include "core/kivMaterialResource.h"
#include "management/kivResourceBadge.h"
#include "platform/foundation/files/Image.h"
#include "platform/graphics/Context.h"
#include "platform/ui/views/Touch.h"

using platform::gfx::Color;

kivMaterialResourceIconView::kivMaterialResourceIconView(std::shared_ptr<kivMaterialResource> resource,
                                                         const platform::Rect& frame)
    : View(frame), mtResource_(std::move(resource)) {
    setBackgroundColor(Color::clear());
}

void kivMaterialResourceIconView::setMtResource(std::shared_ptr<kivMaterialResource> resource) {
    mtResource_ = std::move(resource);
    setNeedsDisplay();
}

void kivMaterialResourceIconView::setIsEdit(bool edit) {
    isEdit_ = edit;
    setNeedsDisplay();
}

void kivMaterialResourceIconView::drawRect(platform::gfx::Context& ctx, const platform::Rect&) {
    // The conditional yields a temporary whose life this const reference extends, so the picture
    // stays valid through the draw call below.
    const auto& picture = mtResource_ ? mtResource_->icon() : nullptr;
    kivResourceBadge::draw(ctx, bounds(), picture.get(), Color::black().withAlpha(0.1), [&](const platform::Rect& sign) {
        if (!mtResource_) return;
        if (color_) {
            ctx.setFillColor(*color_);
            ctx.setStrokeColor(*color_);
        } else {
            ctx.setFillColor(Color::black());
        }
        mtResource_->drawSignInRect(sign, ctx);
    }, isEdit_);
}

void kivMaterialResourceIconView::touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) {
    // The receiver is held weakly: if it is gone, or edit state is off, the touch falls through to
    // the base view.
    auto receiver = receiver_.lock();
    if (isEdit_ && receiver) {
        receiver->editMaterialResourceIcon();
        return;
    }
    View::touchesEnded(touches, event);
}
