/*
 * Draws a row of equally wide items and turns the end of a touch into a selection. itemRect()
 * gives the geometry for both drawing and hit testing, so both use the same areas. The selection
 * is an index into the items, which has to stay in range because selectedItem() uses it unchecked.
 * Touches go through tapItem(), which reports to didSelectItem; selection by tag does not.
 */
#include "platform/ui/controllers/TabBar.h"

#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/Touch.h"

namespace platform::ui {
namespace {

constexpr double kImageSize = 25;

}  // namespace

TabBar::TabBar(const Rect& frame) : View(frame) { setContentMode(ContentMode::Redraw); }

void TabBar::setItems(std::vector<TabBarItem> items, bool) {
    items_ = std::move(items);
    // The index survives a new list if it still fits, whatever item is there now; index 3 is
    // dropped when three items arrive.
    if (selected_ && *selected_ >= items_.size()) selected_.reset();
    setNeedsDisplay();
}

void TabBar::setSelectedItemTag(int tag) {
    // An unknown tag leaves nothing selected; among equal tags the last item wins.
    selected_.reset();
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].tag == tag) selected_ = i;
    setNeedsDisplay();
}

void TabBar::tapItem(std::size_t index) {
    // Tapping the item already selected passes this test and is reported again.
    if (index >= items_.size() || !items_[index].enabled) return;
    selected_ = index;
    setNeedsDisplay();
    TabBarItem item = items_[index];  // the handler may replace the items
    if (didSelectItem) didSelectItem(*this, item);
}

Rect TabBar::itemRect(std::size_t index) const {
    Rect b = bounds();
    if (items_.empty()) return {};
    double w = b.width / double(items_.size());
    // Rounding the product keeps errors from adding up: three items over 320 start at 0, 107 and
    // 213.
    return {std::round(w * double(index)), 0, std::round(w), b.height};
}

void TabBar::drawRect(gfx::Context& ctx, const Rect&) {
    Rect b = bounds();
    ctx.setFillColor(look::bar());
    ctx.fillRect(b);
    ctx.setFillColor(look::separator());
    ctx.fillRect({0, 0, b.width, look::kHairline});
    gfx::Font f = look::smallFont();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Rect r = itemRect(i);
        gfx::Color c = !items_[i].enabled ? look::disabledText() : selected_ == i ? look::tint() : look::secondaryText();
        if (items_[i].image) {
            ctx.drawTintedImage(*items_[i].image, {r.midX() - kImageSize / 2, 7, kImageSize, kImageSize}, c);
            ctx.drawText(items_[i].title, {r.x, 34, r.width, 14}, f, c, gfx::TextAlignment::Center, gfx::LineBreakMode::TruncateTail);
        } else {
            gfx::Font big = gfx::Font::systemFont(15);
            double h = gfx::measureText("Ag", big).height;
            ctx.drawText(items_[i].title, {r.x, (b.height - h) / 2, r.width, h}, big, c, gfx::TextAlignment::Center,
                         gfx::LineBreakMode::TruncateTail);
        }
    }
}

void TabBar::touchesEnded(const TouchSet& touches, const Event&) {
    // Where the finger lifts decides, not where it went down.
    Point p = touches.anyObject()->locationInView(this);
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (itemRect(i).contains(p)) tapItem(i);
}

}  // namespace platform::ui
