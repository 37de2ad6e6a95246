/*
 * Lays the number wheel over the Gantt screen and draws the grey strip behind it and the arrow
 * towards the focus row. A settled turn goes from the wheel through the host's object, and the
 * picked callback then asks for a redraw, because the new number can move the row. The arrow's
 * position is computed afresh from the host's row cache in each drawing pass.
 */
#include "navigation/kivListOrderView.h"

#include "gantt/kivGanttCache.h"
#include "platform/graphics/Context.h"
#include "platform/ui/views/Animations.h"

using platform::Rect;

namespace listorderoverlay {
const platform::gfx::Color kGrey{0.7, 0.7, 0.7, 0.7};
}  // namespace listorderoverlay

std::shared_ptr<kivListOrderView> kivListOrderView::make(const Rect& frame, const std::shared_ptr<kivListOrderDelegate>& delegate) {
    auto v = std::make_shared<kivListOrderView>(frame);
    v->kivDelegate_ = delegate;
    v->setBackgroundColor(platform::gfx::Color::clear());
    v->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    v->setContentMode(platform::ui::ContentMode::Redraw);
    v->wheel_ = std::make_shared<listorderwheel::Wheel>(delegate);
    std::weak_ptr<View> weak = v;
    // The view owns the wheel and the wheel owns this callback, so a strong reference here would
    // be a cycle that keeps both alive.
    v->wheel_->picked = [weak] {
        if (auto self = weak.lock()) self->setNeedsDisplay();
    };
    v->listOrderPicker_ = listorderwheel::makePicker(
        Rect{frame.width - listorderwheel::kWheelWidth, (frame.height - listorderwheel::kWheelHeight) / 2,
             listorderwheel::kWheelWidth, listorderwheel::kWheelHeight},
        v->wheel_);
    v->listOrderPicker_->setAutoresizingMask(platform::ui::FlexibleLeftMargin | platform::ui::FlexibleTopMargin |
                                             platform::ui::FlexibleBottomMargin);
    v->addSubview(v->listOrderPicker_);
    v->listOrderPicker_->selectRow(v->wheel_->currentRow(), 0, false);
    return v;
}

void kivListOrderView::layoutSubviews() {
    View::layoutSubviews();
    const Rect b = bounds();
    listOrderPicker_->setFrame(Rect{b.width - listorderwheel::kWheelWidth, (b.height - listorderwheel::kWheelHeight) / 2,
                                    listorderwheel::kWheelWidth, listorderwheel::kWheelHeight});
}

std::optional<double> kivListOrderView::arrowTop() const {
    auto h = kivDelegate();
    if (!h || !h->ganttCache() || !h->focusItem()) return std::nullopt;
    // The cache gives the row's top; the header offset turns it into the overlay's coordinates. In
    // a view 600 high a top of 629 still yields an arrow, while 0 and 630 yield none.
    const double t = h->ganttCache()->topOfItem(h->focusItem()) + h->headerOffset();
    if (t > 0 && t < bounds().height + kArrow) return t;
    return std::nullopt;
}

void kivListOrderView::drawRect(platform::gfx::Context& ctx, const Rect&) {
    const Rect b = bounds();
    auto h = kivDelegate();
    // Without a host the strip starts at the view's own top.
    const double top = b.y + (h ? h->toolbarHeight() : 0);
    const double x = b.width - kStripWidth;
    ctx.setFillColor(listorderoverlay::kGrey);
    ctx.fillRect(Rect{x, top, kStripWidth, b.y + b.height - top});
    if (auto t = arrowTop()) {
        ctx.beginPath();
        // In a view 400 wide x is 300, so a top of 200 gives the corners (300, 200) and (300, 230)
        // with the tip at (285, 215).
        ctx.moveTo(x, *t);
        ctx.lineTo(x - kArrow / 2, *t + kArrow / 2);
        ctx.lineTo(x, *t + kArrow);
        ctx.closePath();
        ctx.fill();
    }
}

void kivListOrderView::touchesBegan(const platform::ui::TouchSet&, const platform::ui::Event&) {
    if (auto h = kivDelegate()) h->dismissListOrder();
}

void kivListOrderView::close() {
    std::weak_ptr<View> weak = shared_from_this();
    platform::ui::Animations::animate(
        kFade, [this] { setAlpha(0); },
        [weak](bool) {
            // The view may be gone before the fade ends; then there is nothing left to remove.
            if (auto v = weak.lock()) v->removeFromSuperview();
        });
}
