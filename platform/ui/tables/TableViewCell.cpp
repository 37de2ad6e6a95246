/*
 * Lays out and draws one table row: an image, a title and an optional detail label as subviews,
 * with the drawn accessory, editing control, reorder lines, Delete button and separator painted
 * straight into the cell. Setters record state and mark the cell for layout, display or both;
 * layoutSubviews and drawRect then work from that state. Both take their positions from the same
 * rectangle helpers, so text stops where a painted part begins. An empty rectangle from a helper
 * means the part is not there. Before a cell serves another row, prepareForReuse clears what
 * belonged to the old one.
 */
#include "platform/ui/tables/TableViewCell.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/graphics/Context.h"
#include "platform/ui/views/Look.h"

namespace platform::ui {
namespace {

constexpr double kDeleteButtonWidth = 82;
constexpr double kReorderWidth = 38;
constexpr double kValue2Column = 91;  // value-2: the title's right-aligned column
// Both the circle's diameter and the width accessoryRect reserves for it, so the two change
// together.
constexpr double kDetailButton = 22;
constexpr double kTextGap = 15;
// Used in place of the cell inset when an accessory follows the text.
constexpr double kAccessoryGap = 10;

void drawChevron(gfx::Context& ctx, const Rect& r) {
    // 8 x 13, centred in r.
    double x = r.midX() - 4, y = r.midY() - 6.5;
    ctx.setStrokeColor(gfx::Color::white(0.78));
    ctx.setLineWidth(2);
    ctx.setLineCap(gfx::LineCap::Square);
    ctx.beginPath();
    // The points keep 1 from the edges of the 8 x 13 box, which is half the line width.
    ctx.moveTo(x + 1, y + 1);
    ctx.lineTo(x + 7, y + 6.5);
    ctx.lineTo(x + 1, y + 12);
    ctx.stroke();
}

void drawCheckmark(gfx::Context& ctx, const Rect& r) {
    // 14 x 11 in the tint.
    double x = r.midX() - 7, y = r.midY() - 5.5;
    ctx.setStrokeColor(look::tint());
    ctx.setLineWidth(2);
    ctx.setLineCap(gfx::LineCap::Round);
    ctx.setLineJoin(gfx::LineJoin::Round);
    ctx.beginPath();
    ctx.moveTo(x + 1, y + 6);
    ctx.lineTo(x + 5, y + 10);
    ctx.lineTo(x + 13, y + 1);
    ctx.stroke();
}

void drawDetailButton(gfx::Context& ctx, Point center) {
    Rect c{center.x - kDetailButton / 2, center.y - kDetailButton / 2, kDetailButton, kDetailButton};
    ctx.setStrokeColor(look::tint());
    ctx.setLineWidth(1);
    // A stroke lies half on each side of its path, so the inset of 0.5 puts the outer edge of the
    // 1-wide line on the 22-wide circle.
    ctx.strokeEllipse(c.inset(0.5, 0.5));
    gfx::Font f = gfx::Font::boldSystemFont(14);
    Size s = gfx::measureText("i", f);
    ctx.drawText("i", {c.x, c.midY() - s.height / 2, c.width, s.height}, f, look::tint(), gfx::TextAlignment::Center);
}

// Any style but Delete gets the insert colour, so None must not come here; drawRect keeps it out
// because editingControlRect is empty for None. The horizontal bar serves both signs, and Insert
// adds the vertical one to make a plus.
void drawEditingControl(gfx::Context& ctx, const Rect& r, CellEditingStyle style) {
    Rect c{r.midX() - 11, r.midY() - 11, 22, 22};
    ctx.setFillColor(style == CellEditingStyle::Delete ? look::destructive() : look::insertGreen());
    ctx.fillEllipse(c);
    ctx.setFillColor(gfx::Color::white(1));
    ctx.fillRect({c.midX() - 6, c.midY() - 1, 12, 2});
    if (style == CellEditingStyle::Insert) ctx.fillRect({c.midX() - 1, c.midY() - 6, 2, 12});
}

}  // namespace

// The title and image views exist for every style, but the detail label stays null for Default.
// Code that runs for all styles has to test it first; the style switches may use it directly in
// the other three cases.
TableViewCell::TableViewCell(CellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, look::kRowHeight}),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)) {
    separatorColor = look::separator();
    setBackgroundColor(look::plainBackground());
    // The painted parts are placed from the bounds, so a new size needs a new drawing, not a
    // stretched old one.
    setContentMode(ContentMode::Redraw);
    contentView_ = std::make_shared<View>(bounds());
    addSubview(contentView_);
    imageView_ = std::make_shared<ImageView>();
    contentView_->addSubview(imageView_);
    textLabel_ = std::make_shared<Label>();
    contentView_->addSubview(textLabel_);
    if (style != CellStyle::Default) {
        detailLabel_ = std::make_shared<Label>();
        contentView_->addSubview(detailLabel_);
    }
    switch (style) {
        case CellStyle::Value1:
            detailLabel_->setTextColor(look::secondaryText());
            detailLabel_->setTextAlignment(gfx::TextAlignment::Right);
            break;
        case CellStyle::Value2:
            textLabel_->setFont(gfx::Font::boldSystemFont(12));
            textLabel_->setTextColor(look::tint());
            textLabel_->setTextAlignment(gfx::TextAlignment::Right);
            detailLabel_->setFont(gfx::Font::systemFont(15));
            break;
        case CellStyle::Subtitle:
            detailLabel_->setFont(look::subtitleFont());
            break;
        default: break;
    }
}

void TableViewCell::setAccessoryType(AccessoryType type) {
    if (type == accessory_) return;
    accessory_ = type;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setEditingAccessoryType(AccessoryType type) {
    if (type == editingAccessory_) return;
    editingAccessory_ = type;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) { placeAccessoryView(accessoryView_, std::move(view)); }

void TableViewCell::setEditingAccessoryView(std::shared_ptr<View> view) {
    placeAccessoryView(editingAccessoryView_, std::move(view));
}

// `slot` is a reference to one of the two accessory members and already holds the new view when
// the old one is checked. With one view V in both slots, clearing the first leaves V in place
// because the second still equals it; clearing the second then removes it. The superview test
// leaves alone a view that has meanwhile moved to another parent.
void TableViewCell::placeAccessoryView(std::shared_ptr<View>& slot, std::shared_ptr<View> view) {
    if (view == slot) return;
    auto old = std::exchange(slot, std::move(view));
    // A view that serves both modes stays while the other one still holds it.
    if (old && old != accessoryView_ && old != editingAccessoryView_ && old->superview() == this) old->removeFromSuperview();
    if (slot && slot->superview() != this) addSubview(slot);
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setSelected(bool selected, bool animated) {
    if (selected == selected_) return;
    selected_ = selected;
    applyHighlight();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    applyHighlight();
}

// The one place that turns the two flags into looks: either flag is enough, unless the selection
// style is None. drawRect repeats this condition for its own fill, so change both together.
void TableViewCell::applyHighlight() {
    bool shown = (selected_ || highlighted_) && selectionStyle_ != CellSelectionStyle::None;
    if (selectedBackground_) selectedBackground_->setHidden(!shown);
    textLabel_->setHighlighted(shown);
    if (detailLabel_) detailLabel_->setHighlighted(shown);
    setNeedsDisplay();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackground_) selectedBackground_->removeFromSuperview();
    selectedBackground_ = std::move(view);
    if (selectedBackground_) {
        // Index 0 puts it behind the content view, so the text stays readable on top.
        insertSubview(selectedBackground_, 0);
        selectedBackground_->setFrame(bounds());
        selectedBackground_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    }
    // Gives the new view the right hidden state at once, for a cell that is already selected; with
    // null, drawRect's own fill takes over.
    applyHighlight();
}

// Leaving editing drops the style, while entering keeps one set beforehand. A real change in
// either direction also takes the Delete button away. A call with the current value returns early,
// so setEditing(false) on a cell that is not editing leaves a showing Delete button as it is.
void TableViewCell::setEditing(bool editing, bool animated) {
    if (editing == editing_) return;
    editing_ = editing;
    if (!editing) editingStyle_ = CellEditingStyle::None;
    deleteConfirmation_ = false;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setEditingStyle(CellEditingStyle style) {
    if (style == editingStyle_) return;
    editingStyle_ = style;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setDeleteConfirmation(bool shown) {
    if (shown == deleteConfirmation_) return;
    deleteConfirmation_ = shown;
    setNeedsLayout();
    setNeedsDisplay();
}

// The flag has an effect only while the cell is editing; geometry and drawing both test the two
// together.
void TableViewCell::setShowsReorderControl(bool on) {
    showsReorder_ = on;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setShouldIndentWhileEditing(bool on) {
    indentWhileEditing_ = on;
    // Only the left edge of the content depends on this, nothing painted, so layout alone is
    // enough.
    setNeedsLayout();
}

void TableViewCell::setIndentationLevel(int level) {
    // Negative levels count as 0, so the text never starts left of the normal inset through the
    // level.
    indentationLevel_ = std::max(level, 0);
    setNeedsLayout();
}

void TableViewCell::setIndentationWidth(double width) {
    indentationWidth_ = width;
    setNeedsLayout();
}

// Clears the content and state of the row shown before. Fonts, colours, selection style,
// indentation width and the editing state stay, so whoever reuses the cell sets those again if
// they differ between rows.
void TableViewCell::prepareForReuse() {
    textLabel_->setText("");
    if (detailLabel_) detailLabel_->setText("");
    imageView_->setImage(std::nullopt);
    setAccessoryType(AccessoryType::None);
    setEditingAccessoryType(AccessoryType::None);
    setAccessoryView(nullptr);
    setEditingAccessoryView(nullptr);
    // The flags are written directly, and the single applyHighlight below refreshes the labels,
    // the background and the display for them.
    selected_ = false;
    highlighted_ = false;
    deleteConfirmation_ = false;
    applyHighlight();
    indentationLevel_ = 0;
    setHidden(false);
    setAlpha(1);
    setNeedsLayout();
}

// --- geometry ---

Rect TableViewCell::editingControlRect() const {
    if (!editing_ || editingStyle_ == CellEditingStyle::None) return {};
    return {0, 0, look::kEditingControlWidth, bounds().height};
}

Rect TableViewCell::accessoryRect() const {
    Rect b = bounds();
    // While editing with reorder on, the accessory moves left by the width of the reorder strip.
    double right = b.width - (editing_ && showsReorder_ ? kReorderWidth : 0);
    if (const auto& shown = shownAccessoryView()) {
        Size s = shown->frame().size();
        // A custom view keeps its own size and is centred at a whole coordinate: a view 27 high in
        // a cell 50 high gives 11.5, rounded to 12.
        return {std::round(right - look::kAccessoryMargin - s.width), std::round((b.height - s.height) / 2), s.width,
                s.height};
    }
    AccessoryType a = displayedAccessory();
    if (a == AccessoryType::None) return {};
    double w = (a == AccessoryType::DetailDisclosureButton || a == AccessoryType::DetailButton) ? kDetailButton
                                                                                                 : look::kAccessoryWidth;
    // Painted accessories get the full cell height; their draw functions centre the sign within
    // it.
    return {right - look::kAccessoryMargin - w, 0, w, b.height};
}

Rect TableViewCell::deleteConfirmationRect() const {
    if (!deleteConfirmation_) return {};
    Rect b = bounds();
    return {b.width - kDeleteButtonWidth, 0, kDeleteButtonWidth, b.height};
}

void TableViewCell::layoutSubviews() {
    Rect b = bounds();
    double left = 0;
    if (editing_ && editingStyle_ != CellEditingStyle::None && indentWhileEditing_) left = look::kEditingControlWidth;
    double right = b.width;
    Rect acc = accessoryRect();
    const auto& shown = shownAccessoryView();
    if (!acc.isEmpty()) right = acc.x - (shown ? 8 : 0);
    else if (editing_ && showsReorder_) right = b.width - kReorderWidth;
    // Overrides both edges, so the content slides left instead of shrinking: in a cell 320 wide it
    // runs from -82 to 238 and is still 320 wide.
    if (deleteConfirmation_) {
        left = -kDeleteButtonWidth;
        right = b.width - kDeleteButtonWidth;
    }
    // Both views stay subviews of the cell, so the one not in use has to be hidden here.
    for (const auto& view : {accessoryView_, editingAccessoryView_})
        if (view) view->setHidden(view != shown);
    if (shown) shown->setFrame(acc);
    contentView_->setFrame({left, 0, std::max(0.0, right - left), b.height});

    Rect c = contentView_->bounds();
    double x = look::kCellInset + indentationLevel_ * indentationWidth_;
    if (imageView_->image()) {
        Size s = imageView_->image()->size();
        // An image taller than the row is scaled down in proportion, and a smaller one is never
        // enlarged: 60 x 80 in a row 40 high becomes 30 x 40. The test for height 0 avoids a
        // division by zero.
        double h = std::min(s.height, c.height);
        double w = s.height > 0 ? s.width * h / s.height : s.width;
        imageView_->setFrame({x, std::round((c.height - h) / 2), w, h});
        x += w + kTextGap;
    } else {
        imageView_->setFrame({x, 0, 0, 0});
    }
    // Room before the cell's right edge, or before the accessory.
    double trailing = deleteConfirmation_ ? 0 : acc.isEmpty() ? look::kCellInset : kAccessoryGap;
    double width = std::max(0.0, c.width - x - trailing);
    switch (style_) {
        case CellStyle::Default:
            textLabel_->setFrame({x, 0, width, c.height});
            break;
        // The detail takes its measured width up to 60 percent of the room, and the title gets the
        // rest. With a width of 200 and a detail measuring 150, the detail gets 120, the gap 8 and
        // the title 72. An empty detail leaves the title everything.
        case CellStyle::Value1: {
            double dw = detailLabel_->text().empty()
                            ? 0
                            : std::min(std::ceil(gfx::measureText(detailLabel_->text(), detailLabel_->font()).width),
                                       width * 0.6);
            double gap = dw > 0 ? 8 : 0;
            textLabel_->setFrame({x, 0, std::max(0.0, width - dw - gap), c.height});
            detailLabel_->setFrame({x + width - dw, 0, dw, c.height});
            break;
        }
        case CellStyle::Value2: {
            // The column's right edge is fixed at 91, so the title narrows as x grows. With x at
            // 15 and enough width, the title is 76 wide and the detail starts at 97.
            double col = std::min(kValue2Column - x, width);
            textLabel_->setFrame({x, 0, std::max(0.0, col), c.height});
            double dx = x + col + 6;
            detailLabel_->setFrame({dx, 0, std::max(0.0, x + width - dx), c.height});
            break;
        }
        case CellStyle::Subtitle: {
            // A sample text gives the line height, so the title keeps its line even when it is
            // empty.
            double th = std::ceil(gfx::measureText("Ag", textLabel_->font()).height);
            double dh = detailLabel_->text().empty() ? 0 : std::ceil(gfx::measureText("Ag", detailLabel_->font()).height);
            // A detail of more than one line wraps within the row's room below the title.
            if (dh > 0 && detailLabel_->numberOfLines() != 1)
                dh = std::clamp(detailLabel_->sizeThatFits({width, 0}).height, dh, std::max(dh, c.height - th));
            // Title and detail are centred as one block; without a detail the title alone is
            // centred.
            double top = std::round((c.height - th - dh) / 2);
            textLabel_->setFrame({x, top, width, th});
            detailLabel_->setFrame({x, top + th, width, dh});
            break;
        }
    }
}

// Paints from back to front, so the order matters: selection fill first, then the controls, then
// the Delete button over whatever lies at the right edge, and the separator last.
void TableViewCell::drawRect(gfx::Context& ctx, const Rect&) {
    Rect b = bounds();
    if ((selected_ || highlighted_) && selectionStyle_ != CellSelectionStyle::None && !selectedBackground_) {
        ctx.setFillColor(look::selectedRow());
        ctx.fillRect(b);
    }
    // While Delete shows, the content has slid left over this area, so the control is left out.
    if (Rect e = editingControlRect(); !e.isEmpty() && !deleteConfirmation_) drawEditingControl(ctx, e, editingStyle_);
    if (!shownAccessoryView() && !deleteConfirmation_) {
        Rect a = accessoryRect();
        switch (displayedAccessory()) {
            case AccessoryType::DisclosureIndicator: drawChevron(ctx, a); break;
            case AccessoryType::Checkmark: drawCheckmark(ctx, a); break;
            case AccessoryType::DetailButton: drawDetailButton(ctx, a.center()); break;
            case AccessoryType::DetailDisclosureButton: {
                drawDetailButton(ctx, a.center());
                break;
            }
            default: break;
        }
    }
    if (editing_ && showsReorder_) {
        ctx.setFillColor(gfx::Color::white(0.6));
        double x = b.width - kReorderWidth + 10, y = b.midY();
        for (int i = -1; i <= 1; ++i) ctx.fillRect({x, y + i * 5 - 0.5, 18, 1});
    }
    if (Rect d = deleteConfirmationRect(); !d.isEmpty()) {
        ctx.setFillColor(look::destructive());
        ctx.fillRect(d);
        gfx::Font f = look::bodyFont();
        Size s = gfx::measureText("Delete", f);
        ctx.drawText("Delete", {d.x, d.midY() - s.height / 2, d.width, s.height}, f, gfx::Color::white(1),
                     gfx::TextAlignment::Center);
    }
    if (drawsSeparator) {
        ctx.setFillColor(separatorColor);
        // Sits inside the bottom edge of the cell and is painted over the Delete button too, so
        // the line continues across it.
        ctx.fillRect({separatorInsetLeft, b.maxY() - look::kHairline, b.width - separatorInsetLeft, look::kHairline});
    }
}

}  // namespace platform::ui
