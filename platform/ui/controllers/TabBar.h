#pragma once
// A bar of tagged items along the bottom (49 high): each item a title (and optional image);
// the selected one in the tint colour. A tap selects an item and reports it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/files/Image.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

struct TabBarItem {
    std::string title;
    std::optional<Image> image;
    int tag = 0;
    bool enabled = true;
};

class TabBar : public View {
public:
    explicit TabBar(const Rect& frame = {});

    const std::vector<TabBarItem>& items() const { return items_; }
    void setItems(std::vector<TabBarItem> items, bool animated = false);
    // Index of the selected item, if any.
    std::optional<std::size_t> selectedIndex() const { return selected_; }
    const TabBarItem* selectedItem() const { return selected_ ? &items_[*selected_] : nullptr; }
    // From code: no report.
    void setSelectedItemTag(int tag);
    // As a user's tap on the item: selects it and calls didSelectItem.
    void tapItem(std::size_t index);
    std::function<void(TabBar&, const TabBarItem&)> didSelectItem;

    Rect itemRect(std::size_t index) const;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override {}
    void touchesMoved(const TouchSet& touches, const Event& event) override {}
    void touchesCancelled(const TouchSet& touches, const Event& event) override {}

private:
    std::vector<TabBarItem> items_;
    std::optional<std::size_t> selected_;
};

}  // namespace platform::ui
