#include "management/kivMaterialResourceIconView.h"

#include "core/kivMaterialResource.h"

kivMaterialResourceIconView::kivMaterialResourceIconView(std::shared_ptr<kivMaterialResource> resource,
                                                         const platform::Rect& frame)
    : View(frame), mtResource_(std::move(resource)) {
    setBackgroundColor(platform::gfx::Color::clear());
    setUserInteractionEnabled(false);
}

void kivMaterialResourceIconView::setMtResource(std::shared_ptr<kivMaterialResource> resource) {
    mtResource_ = std::move(resource);
    setNeedsDisplay();
}

// SEAM: kivMaterialResourceIconView::drawRect (the resource badges are not drawn yet: a clear badge)
void kivMaterialResourceIconView::drawRect(platform::gfx::Context&, const platform::Rect&) {}
