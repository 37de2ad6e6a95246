#include "platform/ui/controllers/Toolbar.h"

#include "platform/graphics/Context.h"
#include "platform/ui/views/Look.h"

namespace platform::ui {

Toolbar::Toolbar(const Rect& frame) : View(frame), barColor_(look::bar()) {
    items_ = std::make_shared<BarItemsView>(BarItemsAlignment::Spread, bounds());
    addSubview(items_);
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
    items_->setItems(std::move(items));
}

void Toolbar::setBarTintColor(const gfx::Color& color) {
    barColor_ = color;
    setNeedsDisplay();
}

void Toolbar::setTopAttached(bool on) {
    topAttached_ = on;
    setNeedsDisplay();
}

void Toolbar::layoutSubviews() { items_->setFrame(bounds()); }

void Toolbar::drawRect(gfx::Context& ctx, const Rect&) {
    Rect b = bounds();
    ctx.setFillColor(barColor_);
    ctx.fillRect(b);
    ctx.setFillColor(look::separator());
    ctx.fillRect({b.x, topAttached_ ? b.maxY() - look::kHairline : b.y, b.width, look::kHairline});
}

}  // namespace platform::ui
