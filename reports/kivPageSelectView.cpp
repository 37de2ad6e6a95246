/*
 * Draws a strip of small page icons and turns touches on it into a page number. computeGeometry
 * derives the slot width and start point that both drawing and hit testing use, so it must run
 * whenever the width or page count changes. displayPage_ follows the finger and is highlighted;
 * currentPage_ catches up when the touch ends, and then the delegate is told. Pages count from 1,
 * and 0 highlights none.
 */
#include "reports/kivPageSelectView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/ui/views/Event.h"

kivPageSelectView::kivPageSelectView(const platform::Rect& frame) : View(frame) {
    setBackgroundColor(platform::gfx::Color::rgba(0, 0, 0, 0.4));
    computeGeometry();
}

void kivPageSelectView::computeGeometry() {
    const double W = bounds().width;
    pageWidth_ = kIconStep;
    // Slots shrink once the row exceeds the width less 80: at width 480, 50 pages get 400 / 50 = 8
    // each, unless kMinIconStep is larger. The test for zero pages also prevents a division by
    // zero in a view narrower than 80.
    if (numberOfPages_ > 0 && static_cast<double>(numberOfPages_) * kIconStep > W - 80) {
        pageWidth_ = std::max((W - 80) / static_cast<double>(numberOfPages_), kMinIconStep);
    }
    // Centres the row, but never starts it left of the side margin; a row that is too long runs
    // off to the right, where drawnIcons cuts it.
    initPos_ = {std::max((W - pageWidth_ * static_cast<double>(numberOfPages_)) / 2, kSideMargin), kIconTop};
}

void kivPageSelectView::setNumberOfPages(int64_t n) {
    if (n == numberOfPages_) return;
    numberOfPages_ = n;
    currentPage_ = 0;
    displayPage_ = 0;
    computeGeometry();
    setNeedsDisplay();
}

// Does not call the delegate, so the delegate can use it without a loop.
void kivPageSelectView::setCurrentPage(int64_t page) {
    currentPage_ = page;
    displayPage_ = page;
    setNeedsDisplay();
}

void kivPageSelectView::layoutSubviews() {
    computeGeometry();
    setNeedsDisplay();
}

// Counts slots that start before the right margin: from 10 in steps of 10, with the limit at 90,
// that is 8.
int64_t kivPageSelectView::drawnIcons() const {
    const double W = bounds().width;
    int64_t n = 0;
    while (n < numberOfPages_ && initPos_.x + pageWidth_ * static_cast<double>(n) < W - kSideMargin) ++n;
    return n;
}

platform::Point kivPageSelectView::iconOrigin(int64_t page) const {
    return {initPos_.x + pageWidth_ * static_cast<double>(page - 1) + pageWidth_ / 2 - kIconWidth / 2, initPos_.y};
}

void kivPageSelectView::drawRect(platform::gfx::Context& ctx, const platform::Rect&) {
    const int64_t n = drawnIcons();
    for (int64_t i = 1; i <= n; ++i) {
        const auto [x, y] = iconOrigin(i);
        ctx.setFillColor(platform::gfx::Color::white(1, i == displayPage_ ? 0.9 : 0.3));
        // The page with its top-right corner folded down, and the fold itself.
        ctx.beginPath();
        ctx.moveTo(x, y);
        ctx.lineTo(x + 4, y);
        ctx.lineTo(x + 4, y + 4);
        ctx.lineTo(x + 8, y + 4);
        ctx.lineTo(x + 8, y + 11);
        ctx.lineTo(x, y + 11);
        ctx.closePath();
        // A second subpath in the same fill, kept 1 unit away from the body so the fold stands
        // out.
        ctx.moveTo(x + 5, y);
        ctx.lineTo(x + 5, y + 3);
        ctx.lineTo(x + 8, y + 3);
        ctx.closePath();
        ctx.fill();
    }
}

// A touch outside the strip leaves the highlighted page as it was.
void kivPageSelectView::setLocation(platform::Point p) {
    if (numberOfPages_ <= 0) return;
    if (p.y < initPos_.y - 10 || p.y > initPos_.y + 32) return;
    if (p.x < initPos_.x || p.x > bounds().width - kSideMargin) return;
    // With a start of 40 and slots of 12, x = 70 gives 2.5 + 1, so page 3.
    const auto page = static_cast<int64_t>(std::floor((p.x - initPos_.x) / pageWidth_ + 1));
    if (page > numberOfPages_) return;
    if (page != displayPage_) {
        displayPage_ = page;
        setNeedsDisplay();
    }
}

void kivPageSelectView::touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event&) {
    if (auto t = touches.anyObject()) setLocation(t->locationInView(this));
}

void kivPageSelectView::touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event&) {
    if (auto t = touches.anyObject()) setLocation(t->locationInView(this));
}

void kivPageSelectView::touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event&) {
    if (auto t = touches.anyObject()) setLocation(t->locationInView(this));
    // Dragging away and back to the starting page reports nothing.
    if (displayPage_ != currentPage_) {
        currentPage_ = displayPage_;
        if (auto d = kivDelegate_.lock()) d->setCurrentPage(currentPage_);
    }
}
