/*
 * Paints a bar with a hairline and leaves its items to a BarItemsView that fills it. A
 * top-attached bar also keeps a background view above its own bounds, so a change of colour or
 * width has to reach that view as well as the bar's own drawing.
 */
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
    if (underStatusArea_) underStatusArea_->setBackgroundColor(barColor_);
    setNeedsDisplay();
}

void Toolbar::setTopAttached(bool on) {
    topAttached_ = on;
    // Made on first use, then only hidden when the bar is detached. Index 0 keeps it behind the
    // items.
    if (on && !underStatusArea_) {
        underStatusArea_ = std::make_shared<View>();
        underStatusArea_->setUserInteractionEnabled(false);
        insertSubview(underStatusArea_, 0);
    }
    if (underStatusArea_) {
        underStatusArea_->setHidden(!on);
        underStatusArea_->setBackgroundColor(barColor_);
        placeUnderStatusArea();
    }
    setNeedsDisplay();
}

void Toolbar::placeUnderStatusArea() {
    // The negative y puts its lower edge exactly on the bar's top edge: from -100 to 0.
    if (underStatusArea_) underStatusArea_->setFrame({0, -kUnderStatusAreaReach, bounds().width, kUnderStatusAreaReach});
}

void Toolbar::layoutSubviews() {
    items_->setFrame(bounds());
    placeUnderStatusArea();
}

void Toolbar::drawRect(gfx::Context& ctx, const Rect&) {
    Rect b = bounds();
    ctx.setFillColor(barColor_);
    ctx.fillRect(b);
    ctx.setFillColor(look::separator());
    ctx.fillRect({b.x, topAttached_ ? b.maxY() - look::kHairline : b.y, b.width, look::kHairline});
}

}  // namespace platform::ui
