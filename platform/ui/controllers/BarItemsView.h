#pragma once
// A row of bar button items, as navigation bars and toolbars show them: each item as a
// button (or its custom view) of the bar's height, 8 points apart. Packed to the left or the
// right, or spread over the whole width (toolbars: 16 from the edges, flexible spaces share
// what is left).
#include <memory>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

enum class BarItemsAlignment { Left, Right, Spread };

class BarItemsView : public View {
public:
    explicit BarItemsView(BarItemsAlignment alignment, const Rect& frame = {});

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items);
    void setTintColor(const gfx::Color& tint);
    // The width the items need packed (spaces at their fixed width).
    double contentWidth() const;
    // Width an item takes in a bar.
    static double itemWidth(const BarButtonItem& item);

    void layoutSubviews() override;

private:
    void rebuild();
    BarItemsAlignment alignment_;
    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<std::shared_ptr<View>> itemViews_;  // one per item; null for spaces
    gfx::Color tint_;
};

// The button that shows one item. A tap (lifted inside) runs the item's action.
class BarItemButton : public View {
public:
    BarItemButton(std::shared_ptr<BarButtonItem> item, const gfx::Color& tint);
    const std::shared_ptr<BarButtonItem>& item() const { return item_; }
    void setTint(const gfx::Color& tint);

    void drawRect(gfx::Context& ctx, const Rect& dirty) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    std::shared_ptr<BarButtonItem> item_;
    gfx::Color tint_;
    bool pressed_ = false;
};

}  // namespace platform::ui
