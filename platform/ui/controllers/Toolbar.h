#pragma once
// A bar of items along the bottom of a navigation controller (or anywhere a screen puts one):
// items spread over the width, flexible spaces sharing what is left.
#include <memory>
#include <vector>

#include "platform/ui/controllers/BarItemsView.h"

namespace platform::ui {

class Toolbar : public View {
public:
    explicit Toolbar(const Rect& frame = {});

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_->items(); }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    void setTintColor(const gfx::Color& tint) { items_->setTintColor(tint); }
    void setBarTintColor(const gfx::Color& color);
    // Top-attached toolbars draw their hairline at the bottom.
    void setTopAttached(bool on);

    void layoutSubviews() override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;

private:
    std::shared_ptr<BarItemsView> items_;
    gfx::Color barColor_;
    bool topAttached_ = false;
};

}  // namespace platform::ui
