#pragma once
// The bar across the top of a navigation controller: the top screen's title in the middle,
// its left items (or a back button naming the screen below, or reading "Back" where that name
// would crowd the title) and right items. The bar's view
// also covers the status area above it (statusAreaHeight), drawn in the bar's colour.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controllers/BarItemsView.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/views/Label.h"

namespace platform::ui {

class NavigationBar : public View {
public:
    explicit NavigationBar(const Rect& frame = {});

    // What the bar shows; a back title (when set and the left side is empty and not hidden)
    // makes a back button whose tap runs onBack.
    void show(const std::string& title, const NavigationItem& item, std::optional<std::string> backTitle);
    std::function<void()> onBack;

    const std::string& title() const { return titleLabel_->text(); }
    // The back button's item, while one shows.
    std::shared_ptr<BarButtonItem> backItem() const { return backShown_ ? backItem_ : nullptr; }
    const std::vector<std::shared_ptr<BarButtonItem>>& leftItems() const { return left_->items(); }
    const std::vector<std::shared_ptr<BarButtonItem>>& rightItems() const { return right_->items(); }

    double statusAreaHeight() const { return statusArea_; }
    void setStatusAreaHeight(double height);
    void setTintColor(const gfx::Color& tint);
    void setBarTintColor(const gfx::Color& color);

    void layoutSubviews() override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;

private:
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<BarItemsView> left_;
    std::shared_ptr<BarItemsView> right_;
    std::shared_ptr<BarItemsView> back_;
    std::shared_ptr<BarButtonItem> backItem_;
    std::string backTitle_;  // the screen below's title, shown where it leaves the title room
    gfx::Color tint_;
    gfx::Color barColor_;
    double statusArea_ = 0;
    bool backShown_ = false;
};

}  // namespace platform::ui
