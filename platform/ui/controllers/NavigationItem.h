#pragma once
// What a controller shows in the navigation bar while it is on top of a navigation stack:
// its title (the controller's title unless set here), left and right items, and what the
// back button of the controller above it says.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controllers/BarButtonItem.h"

namespace platform::ui {

class NavigationItem {
public:
    using Items = std::vector<std::shared_ptr<BarButtonItem>>;

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); changed(); }

    const Items& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(Items items, bool animated = false) { left_ = std::move(items); changed(); }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false) {
        setLeftBarButtonItems(item ? Items{std::move(item)} : Items{}, animated);
    }
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }

    const Items& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(Items items, bool animated = false) { right_ = std::move(items); changed(); }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false) {
        setRightBarButtonItems(item ? Items{std::move(item)} : Items{}, animated);
    }
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }

    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool hides, bool animated = false) { hidesBack_ = hides; changed(); }
    // The back button's title on the controller pushed above this one (unset: this title).
    const std::optional<std::string>& backButtonTitle() const { return backTitle_; }
    void setBackButtonTitle(std::optional<std::string> title) { backTitle_ = std::move(title); changed(); }

    // Set by the owning controller: tells the bar to show the change.
    std::function<void()> onChange;

private:
    void changed() {
        if (onChange) onChange();
    }
    std::optional<std::string> title_;
    Items left_, right_;
    std::optional<std::string> backTitle_;
    bool hidesBack_ = false;
};

}  // namespace platform::ui
