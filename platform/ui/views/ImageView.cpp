#include "platform/ui/views/ImageView.h"

#include "platform/ui/views/Look.h"

namespace platform::ui {

ImageView::ImageView(const Rect& frame) : View(frame), tint_(look::tint()) {
    setUserInteractionEnabled(false);
    setContentMode(ContentMode::Redraw);
}

void ImageView::setImage(std::optional<Image> image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setFit(gfx::ImageFit fit) {
    fit_ = fit;
    setNeedsDisplay();
}

void ImageView::setTemplate(bool on) {
    template_ = on;
    setNeedsDisplay();
}

void ImageView::setTintColor(const gfx::Color& color) {
    tint_ = color;
    if (template_) setNeedsDisplay();
}

Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{}; }

void ImageView::drawRect(gfx::Context& ctx, const Rect&) {
    if (!image_) return;
    if (template_) ctx.drawTintedImage(*image_, gfx::imageRect(image_->size(), bounds(), fit_), tint_);
    else ctx.drawImage(*image_, bounds(), fit_);
}

}  // namespace platform::ui
