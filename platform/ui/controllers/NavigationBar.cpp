#include "platform/ui/controllers/NavigationBar.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "platform/ui/views/Look.h"

namespace platform::ui {
namespace {

constexpr double kChevronWidth = 13;  // the back chevron and its gap to the title
constexpr double kChevronX = 8;
constexpr double kTitleGap = 10;      // least room between the title and the items beside it
constexpr const char* kBack = "Back";  // the back button's title where the screen below has none, or too long a one

}  // namespace

NavigationBar::NavigationBar(const Rect& frame) : View(frame), tint_(look::tint()), barColor_(look::bar()) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(look::titleFont());
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    left_ = std::make_shared<BarItemsView>(BarItemsAlignment::Left);
    right_ = std::make_shared<BarItemsView>(BarItemsAlignment::Right);
    back_ = std::make_shared<BarItemsView>(BarItemsAlignment::Left);
    backItem_ = BarButtonItem::withTitle("Back", BarItemStyle::Plain, [this](BarButtonItem&) {
        if (onBack) onBack();
    });
    addSubview(titleLabel_);
    addSubview(left_);
    addSubview(right_);
    addSubview(back_);
    setContentMode(ContentMode::Redraw);
}

void NavigationBar::show(const std::string& title, const NavigationItem& item, std::optional<std::string> backTitle) {
    titleLabel_->setText(title);
    left_->setItems(item.leftBarButtonItems());
    right_->setItems(item.rightBarButtonItems());
    backShown_ = backTitle.has_value() && item.leftBarButtonItems().empty() && !item.hidesBackButton();
    if (backShown_) {
        backTitle_ = backTitle->empty() ? kBack : *backTitle;
        backItem_->setTitle(backTitle_);
        back_->setItems({backItem_});
    } else {
        back_->setItems({});
    }
    setNeedsLayout();
    setNeedsDisplay();
}

void NavigationBar::setStatusAreaHeight(double height) {
    statusArea_ = height;
    setNeedsLayout();
}

void NavigationBar::setTintColor(const gfx::Color& tint) {
    tint_ = tint;
    left_->setTintColor(tint);
    right_->setTintColor(tint);
    back_->setTintColor(tint);
    setNeedsDisplay();
}

void NavigationBar::setBarTintColor(const gfx::Color& color) {
    barColor_ = color;
    setNeedsDisplay();
}

void NavigationBar::layoutSubviews() {
    Rect b = bounds();
    double y = statusArea_, h = look::kNavigationBarHeight;
    double leftEdge = look::kBarEdgeMargin;
    double tw = std::ceil(gfx::measureText(titleLabel_->text(), titleLabel_->font()).width);
    double rw = right_->contentWidth();
    double rightEdge = rw > 0 ? b.width - look::kBarEdgeMargin - rw : b.width - look::kBarEdgeMargin;
    if (backShown_) {
        // The back button names the screen below where that leaves the title its room (moved
        // off the centre if need be); a longer name reads "Back".
        const double room = rightEdge - kTitleGap - tw - kTitleGap - kChevronX - kChevronWidth;
        const double full = std::ceil(gfx::measureText(backTitle_, gfx::Font::systemFont(look::kBarTextSize)).width);
        const std::string shown = full <= room ? backTitle_ : kBack;
        // Only a change is set: a set title lays the bar out again.
        if (backItem_->title() != shown) backItem_->setTitle(shown);
        double w = back_->contentWidth();
        back_->setFrame({kChevronX + kChevronWidth, y, w, h});
        leftEdge = kChevronX + kChevronWidth + w;
    } else {
        back_->setFrame({0, y, 0, h});
        double w = left_->contentWidth();
        left_->setFrame({look::kBarEdgeMargin, y, w, h});
        if (w > 0) leftEdge = look::kBarEdgeMargin + w;
    }
    right_->setFrame({b.width - look::kBarEdgeMargin - rw, y, rw, h});
    // Centred on the bar where the items leave room, else in the room between them.
    double lo = leftEdge + kTitleGap, hi = rightEdge - kTitleGap;
    double x = std::round((b.width - tw) / 2);
    if (x < lo) x = lo;
    if (x + tw > hi) x = std::max(lo, hi - tw);
    titleLabel_->setFrame({x, y, std::max(0.0, std::min(tw, hi - x)), h});
}

void NavigationBar::drawRect(gfx::Context& ctx, const Rect&) {
    Rect b = bounds();
    ctx.setFillColor(barColor_);
    ctx.fillRect(b);
    ctx.setFillColor(look::separator());
    ctx.fillRect({b.x, b.maxY() - look::kHairline, b.width, look::kHairline});
    if (backShown_) {
        double cy = statusArea_ + look::kNavigationBarHeight / 2;
        ctx.setStrokeColor(tint_);
        ctx.setLineWidth(2.5);
        ctx.setLineCap(gfx::LineCap::Round);
        ctx.setLineJoin(gfx::LineJoin::Round);
        ctx.beginPath();
        ctx.moveTo(kChevronX + 10, cy - 10);
        ctx.lineTo(kChevronX, cy);
        ctx.lineTo(kChevronX + 10, cy + 10);
        ctx.stroke();
    }
}

}  // namespace platform::ui
