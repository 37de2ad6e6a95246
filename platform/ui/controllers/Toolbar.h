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
    // Top-attached toolbars draw their hairline at the bottom, and their background runs up
    // under the status area above them (whatever lies above a top bar is that area), so
    // neither the screen's background nor scrolled content shows there.
    void setTopAttached(bool on);
    bool isTopAttached() const { return topAttached_; }
    // How far above its top edge a top-attached toolbar's background reaches.
    static constexpr double kUnderStatusAreaReach = 100;

    void layoutSubviews() override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;

private:
    void placeUnderStatusArea();

    std::shared_ptr<BarItemsView> items_;
    // The background above a top-attached bar; it takes no touches.
    std::shared_ptr<View> underStatusArea_;
    gfx::Color barColor_;
    bool topAttached_ = false;
};

}  // namespace platform::ui
