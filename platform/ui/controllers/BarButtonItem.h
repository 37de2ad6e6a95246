#pragma once
// An item of a navigation bar or toolbar: a title, an image, a system item, a custom view, or
// a fixed or flexible space. A tap on an enabled item runs its action. The bar showing an item
// redraws when the item changes.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/files/Image.h"
#include "platform/graphics/Color.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

// Values as the platform numbers them (code stores and compares them).
enum class SystemItem {
    Done = 0, Cancel = 1, Edit = 2, Save = 3, Add = 4, FlexibleSpace = 5, FixedSpace = 6,
    Compose = 7, Reply = 8, Action = 9, Organize = 10, Bookmarks = 11, Search = 12, Refresh = 13,
    Stop = 14, Camera = 15, Trash = 16, Play = 17, Pause = 18, Rewind = 19, FastForward = 20,
    Undo = 21, Redo = 22,
};

enum class BarItemStyle { Plain = 0, Bordered = 1, Done = 2 };

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem&)>;

    static std::shared_ptr<BarButtonItem> withTitle(std::string title, BarItemStyle style = BarItemStyle::Plain,
                                                    Action action = {});
    static std::shared_ptr<BarButtonItem> withImage(Image image, BarItemStyle style = BarItemStyle::Plain,
                                                    Action action = {});
    static std::shared_ptr<BarButtonItem> system(SystemItem item, Action action = {});
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
    static std::shared_ptr<BarButtonItem> flexibleSpace();
    static std::shared_ptr<BarButtonItem> fixedSpace(double width);

    // The title shown (a system item's own word where it has one, as "Done" or "Edit").
    std::string title() const;
    void setTitle(std::string title);
    const std::optional<Image>& image() const { return image_; }
    void setImage(std::optional<Image> image);
    std::optional<SystemItem> systemItem() const { return system_; }
    BarItemStyle style() const { return style_; }
    void setStyle(BarItemStyle style);
    const std::shared_ptr<View>& customView() const { return customView_; }
    bool isFlexibleSpace() const { return system_ == SystemItem::FlexibleSpace; }
    bool isFixedSpace() const { return system_ == SystemItem::FixedSpace; }
    bool isSpace() const { return isFlexibleSpace() || isFixedSpace(); }

    // 0: as wide as the content needs.
    double width() const { return width_; }
    void setWidth(double width);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Unset: the bar's tint.
    const std::optional<gfx::Color>& tintColor() const { return tint_; }
    void setTintColor(std::optional<gfx::Color> color);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    void setAction(Action action) { action_ = std::move(action); }
    // Runs the action as a tap does (nothing when disabled). Returns whether it ran.
    bool trigger();

    // The view that shows the item in a bar, while it is in one (the frame popovers open from).
    std::shared_ptr<View> shownView() const { return shown_.lock(); }

private:
    friend class BarItemsView;
    BarButtonItem() = default;
    void changed();

    std::string title_;
    std::optional<Image> image_;
    std::optional<SystemItem> system_;
    std::shared_ptr<View> customView_;
    BarItemStyle style_ = BarItemStyle::Plain;
    double width_ = 0;
    bool enabled_ = true;
    std::optional<gfx::Color> tint_;
    int tag_ = 0;
    Action action_;
    std::weak_ptr<View> shown_;
    std::weak_ptr<View> bar_;
};

}  // namespace platform::ui
