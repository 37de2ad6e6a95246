/*
 * Draws one dot per page and turns a tap into a step of one page. Control's touch tracking calls
 * endTracking on the lift, which moves current_ and sends ValueChanged; the setters change the
 * same fields and just redraw.
 */
#include "platform/ui/controls/PageControl.h"

#include <algorithm>

#include "platform/graphics/Context.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/Touch.h"

namespace platform::ui {

PageControl::PageControl(const Rect& frame) : Control(frame), dot_(look::controlTrack()) {
    setContentMode(ContentMode::Redraw);
}

void PageControl::setNumberOfPages(long pages) {
    pages_ = std::max(0L, pages);
    // Going from 5 pages to 3 while on page 4 moves to page 2; with no pages the current page is
    // 0.
    current_ = std::clamp(current_, 0L, std::max(0L, pages_ - 1));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(long page) {
    long p = std::clamp(page, 0L, std::max(0L, pages_ - 1));
    if (p == current_) return;
    current_ = p;
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool on) {
    hidesForSinglePage_ = on;
    setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(const gfx::Color& c) {
    dot_ = c;
    setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(long pages) const {
    if (pages <= 0) return {0, look::kPageControlHeight};
    // Three pages take 3 * 7 + 2 * 9 = 39 points.
    return {pages * kDotDiameter + (pages - 1) * kDotSpacing, look::kPageControlHeight};
}

Size PageControl::sizeThatFits(Size) const { return sizeForNumberOfPages(pages_); }

Rect PageControl::rectForDot(long page) const {
    Rect b = bounds();
    double w = sizeForNumberOfPages(pages_).width;
    // With 3 pages in a width of 100 the dots start at 30.5, 46.5 and 62.5.
    double x = b.midX() - w / 2 + page * (kDotDiameter + kDotSpacing);
    return {x, b.midY() - kDotDiameter / 2, kDotDiameter, kDotDiameter};
}

void PageControl::endTracking(const Touch& touch) {
    Point p = touch.locationInView(this);
    // Tested against the plain bounds, so a lift within the tracking slop turns no page.
    if (!bounds().contains(p) || pages_ < 2) return;
    long next = std::clamp(current_ + (p.x < bounds().midX() ? -1 : 1), 0L, pages_ - 1);
    if (next == current_) return;
    current_ = next;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged);
}

void PageControl::drawRect(gfx::Context& ctx, const Rect&) {
    if (pages_ == 0 || (pages_ == 1 && hidesForSinglePage_)) return;
    for (long i = 0; i < pages_; ++i) {
        ctx.setFillColor(i == current_ ? tintColor() : dot_);
        ctx.fillEllipse(rectForDot(i));
    }
}

}  // namespace platform::ui
