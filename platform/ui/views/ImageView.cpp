/*
 * Draws an optional image, placing it by content mode and fit. imageFrame() decides the rectangle
 * and drawRect() uses it, adding a clip where the image may reach past the bounds.
 */
#include "platform/ui/views/ImageView.h"

#include "platform/ui/views/Look.h"

namespace platform::ui {

ImageView::ImageView(const Rect& frame) : View(frame), tint_(look::tint()) {
    setUserInteractionEnabled(false);
    // Redraw falls to the default case of imageFrame(), so fit_ applies until another mode is set.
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
    // The tint has no part in drawing an ordinary image; setTemplate() redraws when it comes into
    // use.
    if (template_) setNeedsDisplay();
}

Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{}; }

Rect ImageView::imageFrame() const {
    if (!image_) return {};
    Rect b = bounds();
    Size s = image_->size();
    switch (contentMode()) {
        // A 40 by 20 image in bounds of 100 by 50 at the origin lands at x 30, y 15; a larger one
        // gets a negative offset and is clipped.
        case ContentMode::Center: return {b.midX() - s.width / 2, b.midY() - s.height / 2, s.width, s.height};
        case ContentMode::TopLeft: return {b.x, b.y, s.width, s.height};
        default: return gfx::imageRect(s, b, fit_);
    }
}

void ImageView::drawRect(gfx::Context& ctx, const Rect&) {
    if (!image_) return;
    Rect r = imageFrame();
    bool fitted = contentMode() != ContentMode::Center && contentMode() != ContentMode::TopLeft;
    if (fit_ == gfx::ImageFit::AspectFill || !fitted) {
        ctx.save();
        ctx.clipToRect(bounds());
    }
    if (template_) ctx.drawTintedImage(*image_, r, tint_);
    else ctx.drawImage(*image_, r);
    // Must repeat the condition of the save above, or the context's state stack goes out of
    // balance.
    if (fit_ == gfx::ImageFit::AspectFill || !fitted) ctx.restore();
}

}  // namespace platform::ui
