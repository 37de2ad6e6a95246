#pragma once
// One row's view. Cells are made by the data source with a reuse identifier and handed back
// to the table's pool when their row scrolls away; prepareForReuse resets what a row set on
// the cell (texts, image, accessory, selection, editing) so the next row starts clean.
// Subviews a screen adds to the content view stay (screens find them by tag and refill them).
//
// Layout (look): content inset 15 from the left; the accessory 20 wide with 15 to the right
// edge; while editing, the editing control takes the left and the editing accessory the right.
// An accessory view takes the accessory's place in its mode: the accessory view outside editing,
// the editing accessory view while editing.
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class TableView;

// Values as the platform numbers them.
enum class CellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class AccessoryType { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3, DetailButton = 4 };
enum class CellSelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };
enum class CellEditingStyle { None = 0, Delete = 1, Insert = 2 };

class TableViewCell : public View {
public:
    TableViewCell(CellStyle style, std::string reuseIdentifier);

    CellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    // The labels and image a style has: the detail label exists in Value1, Value2 and Subtitle.
    Label& textLabel() { return *textLabel_; }
    Label* detailTextLabel() { return detailLabel_.get(); }
    ImageView& imageView() { return *imageView_; }
    const Label& textLabel() const { return *textLabel_; }
    const Label* detailTextLabel() const { return detailLabel_.get(); }
    const ImageView& imageView() const { return *imageView_; }
    // Where a screen puts its own subviews; it moves aside while editing.
    View& contentView() { return *contentView_; }
    const View& contentView() const { return *contentView_; }

    AccessoryType accessoryType() const { return accessory_; }
    void setAccessoryType(AccessoryType type);
    AccessoryType editingAccessoryType() const { return editingAccessory_; }
    void setEditingAccessoryType(AccessoryType type);
    // A view in place of the accessory (a switch, a button).
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);
    // The view in its place while editing (the accessory view is hidden then); it may be the
    // accessory view itself, which then stays in both modes.
    const std::shared_ptr<View>& editingAccessoryView() const { return editingAccessoryView_; }
    void setEditingAccessoryView(std::shared_ptr<View> view);
    // The accessory view shown now (the editing one while editing), or none.
    const std::shared_ptr<View>& shownAccessoryView() const { return editing_ ? editingAccessoryView_ : accessoryView_; }
    // The accessory shown now (the editing one while editing).
    AccessoryType displayedAccessory() const { return editing_ ? editingAccessory_ : accessory_; }

    CellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(CellSelectionStyle style) { selectionStyle_ = style; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted, bool animated = false);
    // Shown behind the content while selected (default: the look's grey).
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    // The editing control shown at the left while editing (set by the table).
    CellEditingStyle editingStyle() const { return editingStyle_; }
    bool showsReorderControl() const { return showsReorder_; }
    void setShowsReorderControl(bool on);
    bool shouldIndentWhileEditing() const { return indentWhileEditing_; }
    void setShouldIndentWhileEditing(bool on);
    int indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(int level);
    double indentationWidth() const { return indentationWidth_; }
    void setIndentationWidth(double width);
    // The swipe's Delete button, shown outside editing mode.
    bool showsDeleteConfirmation() const { return deleteConfirmation_; }

    // Resets the row's settings before the table hands the cell out again.
    virtual void prepareForReuse();

    // Rectangles in the cell's coordinates (for taps and for tests).
    Rect accessoryRect() const;
    Rect editingControlRect() const;
    Rect deleteConfirmationRect() const;

    void layoutSubviews() override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;

    // Separator drawn at the bottom from `separatorInsetLeft` (the table sets these).
    double separatorInsetLeft = 15;
    bool drawsSeparator = true;
    gfx::Color separatorColor;

private:
    friend class TableView;
    void setEditingStyle(CellEditingStyle style);
    void setDeleteConfirmation(bool shown);
    void applyHighlight();
    // Puts `view` in an accessory view's slot, keeping a view the other slot still shows.
    void placeAccessoryView(std::shared_ptr<View>& slot, std::shared_ptr<View> view);

    CellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<View> editingAccessoryView_;
    std::shared_ptr<View> selectedBackground_;
    AccessoryType accessory_ = AccessoryType::None;
    AccessoryType editingAccessory_ = AccessoryType::None;
    CellSelectionStyle selectionStyle_ = CellSelectionStyle::Default;
    CellEditingStyle editingStyle_ = CellEditingStyle::None;
    int indentationLevel_ = 0;
    double indentationWidth_ = 10;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    bool showsReorder_ = false;
    bool indentWhileEditing_ = true;
    bool deleteConfirmation_ = false;
};

}  // namespace platform::ui
