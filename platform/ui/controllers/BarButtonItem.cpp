/*
 * Builds bar items of each kind and passes later changes on to the bar that shows them. The
 * factories fill in a new item without notifying anything, since it is in no bar yet; the setters
 * store the value and then call changed(). An item holds its bar and its view weakly, so changing
 * one that is in no bar only stores the value.
 */
#include "platform/ui/controllers/BarButtonItem.h"

namespace platform::ui {
namespace {

// The words of the system items that show one; the others are drawn as glyphs.
const char* systemTitle(SystemItem item) {
    switch (item) {
        case SystemItem::Done: return "Done";
        case SystemItem::Cancel: return "Cancel";
        case SystemItem::Edit: return "Edit";
        case SystemItem::Save: return "Save";
        case SystemItem::Undo: return "Undo";
        case SystemItem::Redo: return "Redo";
        // The empty title matters: BarItemsView draws a glyph only for a system item whose title
        // is empty.
        default: return "";
    }
}

}  // namespace

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, BarItemStyle style, Action action) {
    // The constructor is private, so std::make_shared cannot be used here.
    std::shared_ptr<BarButtonItem> item(new BarButtonItem());
    item->title_ = std::move(title);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(Image image, BarItemStyle style, Action action) {
    std::shared_ptr<BarButtonItem> item(new BarButtonItem());
    item->image_ = std::move(image);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::system(SystemItem which, Action action) {
    std::shared_ptr<BarButtonItem> item(new BarButtonItem());
    item->system_ = which;
    item->title_ = systemTitle(which);
    item->style_ = which == SystemItem::Done ? BarItemStyle::Done : BarItemStyle::Plain;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    std::shared_ptr<BarButtonItem> item(new BarButtonItem());
    item->customView_ = std::move(view);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::flexibleSpace() { return system(SystemItem::FlexibleSpace); }

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width) {
    auto item = system(SystemItem::FixedSpace);
    item->width_ = width;
    return item;
}

std::string BarButtonItem::title() const { return title_; }

void BarButtonItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void BarButtonItem::setImage(std::optional<Image> image) {
    image_ = std::move(image);
    changed();
}

void BarButtonItem::setStyle(BarItemStyle style) {
    style_ = style;
    changed();
}

void BarButtonItem::setWidth(double width) {
    width_ = width;
    changed();
}

void BarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    changed();
}

void BarButtonItem::setTintColor(std::optional<gfx::Color> color) {
    tint_ = color;
    changed();
}

bool BarButtonItem::trigger() {
    if (!enabled_ || !action_) return false;
    // The action may drop the last other reference to this item, for instance by giving its bar
    // new items; this one keeps it alive until the call returns.
    auto keep = shared_from_this();
    Action action = action_;  // the action may replace itself
    action(*this);
    return true;
}

// A new title, image or width can shift the neighbours, so the bar lays out again. The item's own
// view is marked separately because it draws the content, reading the item afresh each time; no
// view is rebuilt.
void BarButtonItem::changed() {
    if (auto bar = bar_.lock()) {
        bar->setNeedsLayout();
        bar->setNeedsDisplay();
    }
    if (auto shown = shown_.lock()) shown->setNeedsDisplay();
}

}  // namespace platform::ui
