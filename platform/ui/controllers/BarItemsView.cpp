/*
 * Turns a list of bar items into a row of views and runs an item's action when its button is
 * tapped. setItems links the items to this bar and rebuilds the views, and layoutSubviews later
 * places them using the widths from itemWidth. items_ and itemViews_ run in parallel, index for
 * index, and layout relies on that. The buttons read their item at draw and touch time, so a
 * changed item needs a redraw or a new layout but no new button.
 */
#include "platform/ui/controllers/BarItemsView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/graphics/Text.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/Touch.h"

namespace platform::ui {
namespace {

constexpr double kGlyphWidth = 22;
constexpr double kMinImageWidth = 22;
constexpr double kMaxImageWidth = 30;

// Used both to measure and to draw the title, so the width reserved for a button fits its text.
gfx::Font itemFont(const BarButtonItem& item) {
    return item.style() == BarItemStyle::Done ? look::titleFont() : gfx::Font::systemFont(look::kBarTextSize);
}

// Giving such an item a title turns it from a glyph into text, in width as well as in drawing.
bool hasGlyph(const BarButtonItem& item) {
    return item.systemItem() && !item.isSpace() && item.title().empty();
}

// The system items without a word, drawn in lines of the tint in a 22-point square.
void drawGlyph(gfx::Context& ctx, SystemItem which, const Rect& box) {
    double cx = box.midX(), cy = box.midY();
    ctx.setLineWidth(1.5);
    ctx.setLineCap(gfx::LineCap::Round);
    ctx.beginPath();
    switch (which) {
        case SystemItem::Add:
            ctx.moveTo(cx - 8, cy); ctx.lineTo(cx + 8, cy);
            ctx.moveTo(cx, cy - 8); ctx.lineTo(cx, cy + 8);
            break;
        case SystemItem::Stop:
            ctx.moveTo(cx - 7, cy - 7); ctx.lineTo(cx + 7, cy + 7);
            ctx.moveTo(cx + 7, cy - 7); ctx.lineTo(cx - 7, cy + 7);
            break;
        case SystemItem::Trash:
            ctx.moveTo(cx - 9, cy - 6); ctx.lineTo(cx + 9, cy - 6);
            ctx.moveTo(cx - 3, cy - 6); ctx.lineTo(cx - 3, cy - 9); ctx.lineTo(cx + 3, cy - 9); ctx.lineTo(cx + 3, cy - 6);
            ctx.moveTo(cx - 7, cy - 6); ctx.lineTo(cx - 6, cy + 10); ctx.lineTo(cx + 6, cy + 10); ctx.lineTo(cx + 7, cy - 6);
            ctx.moveTo(cx, cy - 2); ctx.lineTo(cx, cy + 6);
            break;
        case SystemItem::Action:
        case SystemItem::Reply:
            ctx.addRect({cx - 8, cy - 3, 16, 13});
            ctx.moveTo(cx, cy + 4); ctx.lineTo(cx, cy - 11);
            ctx.moveTo(cx - 4, cy - 7); ctx.lineTo(cx, cy - 11); ctx.lineTo(cx + 4, cy - 7);
            break;
        case SystemItem::Search:
            ctx.addEllipse({cx - 8, cy - 8, 12, 12});
            ctx.moveTo(cx + 2.5, cy + 2.5); ctx.lineTo(cx + 8, cy + 8);
            break;
        case SystemItem::Refresh:
            ctx.addArc(cx, cy, 8, -1.2, 4.4, 0);
            ctx.moveTo(cx + 8, cy - 9); ctx.lineTo(cx + 3, cy - 7); ctx.lineTo(cx + 6, cy - 3);
            break;
        case SystemItem::Play:
            ctx.moveTo(cx - 6, cy - 8); ctx.lineTo(cx + 8, cy); ctx.lineTo(cx - 6, cy + 8); ctx.closePath();
            break;
        case SystemItem::Pause:
            ctx.moveTo(cx - 4, cy - 8); ctx.lineTo(cx - 4, cy + 8);
            ctx.moveTo(cx + 4, cy - 8); ctx.lineTo(cx + 4, cy + 8);
            break;
        default:  // compose, organize, bookmarks, camera, rewind, fast forward: a plain frame
            ctx.addRoundedRect({cx - 9, cy - 7, 18, 14}, 2);
            break;
    }
    // All shapes are only path segments until this single stroke, so even the closed play triangle
    // is an outline.
    ctx.stroke();
}

}  // namespace

// --- the button ---

BarItemButton::BarItemButton(std::shared_ptr<BarButtonItem> item, const gfx::Color& tint)
    : item_(std::move(item)), tint_(tint) {}

void BarItemButton::setTint(const gfx::Color& tint) {
    tint_ = tint;
    setNeedsDisplay();
}

void BarItemButton::drawRect(gfx::Context& ctx, const Rect&) {
    const BarButtonItem& item = *item_;
    // The item's own tint wins over the bar's, the disabled colour wins over both, and a press
    // only fades the chosen colour.
    gfx::Color color = item.tintColor().value_or(tint_);
    if (!item.isEnabled()) color = look::disabledText();
    else if (pressed_) color = color.withAlpha(0.3);
    Rect b = bounds();
    ctx.setStrokeColor(color);
    ctx.setFillColor(color);
    if (item.image()) {
        Size s = item.image()->size();
        // The image keeps its own size and is centred: one 10 points wide in a 22-point button
        // starts at x = 6.
        Rect r{b.midX() - s.width / 2, b.midY() - s.height / 2, s.width, s.height};
        ctx.drawTintedImage(*item.image(), r, color);
    } else if (hasGlyph(item)) {
        drawGlyph(ctx, *item.systemItem(), {b.midX() - kGlyphWidth / 2, b.midY() - kGlyphWidth / 2, kGlyphWidth, kGlyphWidth});
    } else {
        gfx::Font f = itemFont(item);
        Size s = gfx::measureText(item.title(), f);
        // The text box spans the whole button, so a title wider than a width set on the item is
        // cut at its tail.
        ctx.drawText(item.title(), {b.x, b.midY() - s.height / 2, b.width, s.height}, f, color, gfx::TextAlignment::Center,
                     gfx::LineBreakMode::TruncateTail);
    }
}

void BarItemButton::touchesBegan(const TouchSet& touches, const Event&) {
    // A disabled item never becomes pressed, so lifting the finger does not fire it.
    pressed_ = item_->isEnabled();
    setNeedsDisplay();
}

void BarItemButton::touchesMoved(const TouchSet& touches, const Event&) {
    // The negative inset grows the area by 20 points on each side: a 30-point-wide button stays
    // pressed for x from -20 to 50. Sliding out releases it and sliding back presses it again.
    bool inside = bounds().inset(-20, -20).contains(touches.anyObject()->locationInView(this));
    if (inside != pressed_ && item_->isEnabled()) {
        pressed_ = inside;
        setNeedsDisplay();
    }
}

void BarItemButton::touchesEnded(const TouchSet& touches, const Event&) {
    // Read before the reset below. The last began or moved event decides whether the tap counts;
    // the lift position is not tested again.
    bool fire = pressed_;
    pressed_ = false;
    setNeedsDisplay();
    if (fire) {
        // The action may replace the bar's items and so release this button; the local copy keeps
        // the item valid, and no member is used after the call.
        auto keep = item_;
        keep->trigger();
    }
}

void BarItemButton::touchesCancelled(const TouchSet&, const Event&) {
    pressed_ = false;
    setNeedsDisplay();
}

// --- the row ---

BarItemsView::BarItemsView(BarItemsAlignment alignment, const Rect& frame)
    : View(frame), alignment_(alignment), tint_(look::tint()) {}

// The order of the tests decides: a positive width set on the item beats its content, but a
// flexible space counts as 0 whatever its width. Images are held between 22 and 30 points, so one
// 12 wide takes 22 and one 50 wide takes 30. Text is rounded up so that it is not cut by a
// fraction of a point.
double BarItemsView::itemWidth(const BarButtonItem& item) {
    if (item.isFlexibleSpace()) return 0;
    if (item.width() > 0) return item.width();
    if (item.isFixedSpace()) return 0;
    if (item.customView()) return item.customView()->frame().width;
    if (item.image()) return std::clamp(item.image()->size().width, kMinImageWidth, kMaxImageWidth);
    if (hasGlyph(item)) return kGlyphWidth;
    return std::ceil(gfx::measureText(item.title(), itemFont(item)).width);
}

void BarItemsView::setItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    for (auto& old : items_) {
        // An item already moved to another bar points there; clearing that link would stop its
        // changes from reaching the new bar.
        if (old->bar_.lock().get() == this) old->bar_.reset();
    }
    items_ = std::move(items);
    rebuild();
}

void BarItemsView::setTintColor(const gfx::Color& tint) {
    tint_ = tint;
    for (auto& v : itemViews_)
        if (auto* b = dynamic_cast<BarItemButton*>(v.get())) b->setTint(tint);
}

void BarItemsView::rebuild() {
    // A custom view may have been put into another parent meanwhile, and must not be pulled out of
    // it.
    for (auto& v : itemViews_)
        if (v && v->superview() == this) v->removeFromSuperview();
    itemViews_.clear();
    for (auto& item : items_) {
        // shared_from_this needs this view to be owned by a shared_ptr already, so items cannot be
        // set from a constructor. Entries must not be null.
        item->bar_ = std::static_pointer_cast<View>(shared_from_this());
        std::shared_ptr<View> v;
        if (item->customView()) v = item->customView();
        else if (!item->isSpace()) v = std::make_shared<BarItemButton>(item, tint_);
        if (v) {
            addSubview(v);
            item->shown_ = v;
        }
        // Spaces push a null view too, which keeps the indexes in step with items_.
        itemViews_.push_back(v);
    }
    setNeedsLayout();
}

double BarItemsView::contentWidth() const {
    double w = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i > 0) w += look::kBarItemSpacing;
        w += itemWidth(*items_[i]);
    }
    return w;
}

void BarItemsView::layoutSubviews() {
    Rect b = bounds();
    std::vector<double> widths;
    int flexible = 0;
    double used = 0;
    for (auto& item : items_) {
        widths.push_back(itemWidth(*item));
        used += widths.back();
        if (item->isFlexibleSpace()) ++flexible;
    }
    // The check for an empty list keeps the unsigned size() - 1 from wrapping round.
    if (!items_.empty()) used += look::kBarItemSpacing * double(items_.size() - 1);
    double x = 0;
    double margin = alignment_ == BarItemsAlignment::Spread ? look::kBarEdgeMargin : 0;
    // With a 320-point bar, 16-point margins, 8-point gaps and items of 30, flexible and 50, used
    // is 96 and room is 192. The flexible space takes all 192, and the last item ends at 304, 16
    // from the edge. When the items need more than the bar has, room is negative and flexible
    // spaces shrink to 0.
    double room = b.width - 2 * margin - used;
    if (alignment_ == BarItemsAlignment::Spread) {
        x = margin;
        // Flexible spaces share what is left; without them the items pack from the left.
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i]->isFlexibleSpace()) widths[i] = std::max(0.0, room / flexible);
    } else if (alignment_ == BarItemsAlignment::Right) {
        x = b.width - used;
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (auto& v = itemViews_[i]) {
            // A custom view keeps its height up to the bar's and is centred: 30 high in a 44-point
            // bar sits at y = 7. One with no height yet gets the full height.
            double h = items_[i]->customView() ? std::min(v->frame().height, b.height) : b.height;
            if (h <= 0) h = b.height;
            v->setFrame({std::round(x), std::round((b.height - h) / 2), widths[i], h});
        }
        // Spaces advance x as well. x itself stays unrounded, so rounding the frames does not add
        // up along the row.
        x += widths[i] + look::kBarItemSpacing;
    }
}

}  // namespace platform::ui
