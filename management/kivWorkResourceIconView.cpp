#include "management/kivWorkResourceIconView.h"

#include "core/kivWorkResource.h"

kivWorkResourceIconView::kivWorkResourceIconView(std::shared_ptr<kivWorkResource> resource, const platform::Rect& frame)
    : View(frame), resource_(std::move(resource)) {
}

void kivWorkResourceIconView::setWorkResource(std::shared_ptr<kivWorkResource> resource) {
    resource_ = std::move(resource);
    setNeedsDisplay();
}

// SEAM: kivWorkResourceIconView::drawRect (the resource badge is not built yet: nothing is drawn)
void kivWorkResourceIconView::drawRect(platform::gfx::Context&, const platform::Rect&) {}
