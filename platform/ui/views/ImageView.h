#pragma once
// Shows an image fitted into its bounds. A template image is drawn as a mask in the tint
// colour. Image views ignore touches unless told otherwise.
#include <optional>

#include "platform/foundation/files/Image.h"
#include "platform/graphics/Context.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class ImageView : public View {
public:
    explicit ImageView(const Rect& frame = {});

    const std::optional<Image>& image() const { return image_; }
    void setImage(std::optional<Image> image);
    gfx::ImageFit fit() const { return fit_; }
    void setFit(gfx::ImageFit fit);
    bool isTemplate() const { return template_; }
    void setTemplate(bool on);
    const gfx::Color& tintColor() const { return tint_; }
    void setTintColor(const gfx::Color& color);

    // Where the image is drawn: fitted by fit() (content modes ScaleToFill and Redraw), or at
    // its own size centred (Center) or at the top left (TopLeft); clipped to the bounds.
    Rect imageFrame() const;
    Size sizeThatFits(Size size) const override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;

private:
    std::optional<Image> image_;
    gfx::ImageFit fit_ = gfx::ImageFit::AspectFit;
    gfx::Color tint_;
    bool template_ = false;
};

}  // namespace platform::ui
