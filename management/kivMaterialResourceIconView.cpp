#include "management/kivMaterialResourceIconView.h"

// SEAM: kivMaterialResourceIconView (the badge is not drawn yet: a clear view holding its resource)
kivMaterialResourceIconView::kivMaterialResourceIconView(std::shared_ptr<kivMaterialResource> resource,
                                                         const platform::Rect& frame)
    : View(frame), mtResource_(std::move(resource)) {
    setBackgroundColor(platform::gfx::Color::clear());
}

void kivMaterialResourceIconView::setMtResource(const std::shared_ptr<kivMaterialResource>& resource) {
    mtResource_ = resource;
    setNeedsDisplay();
}

void kivMaterialResourceIconView::setColor(const std::optional<platform::gfx::Color>& color) {
    color_ = color;
    setNeedsDisplay();
}
