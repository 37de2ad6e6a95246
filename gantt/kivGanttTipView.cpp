/*
 * Lays a transparent overlay with the tip panel over the chart, fading it in and out. The panel is
 * built with the same delegate, and layoutTip asks it for a new frame when the geometry changes. A
 * touch goes to the delegate's dismissTip, which is expected to call close in turn.
 */
#include "gantt/kivGanttTipView.h"

#include "gantt/kivGanttTipDelegate.h"
#include "gantt/kivGanttTipPanelView.h"
#include "platform/ui/views/Animations.h"

using platform::ui::Animations;

std::shared_ptr<kivGanttTipView> kivGanttTipView::initWithFrame(const platform::Rect& frame,
                                                                kivGanttTipDelegate* delegate) {
    auto tip = std::make_shared<kivGanttTipView>(frame);
    tip->kivDelegate_ = delegate;
    tip->setBackgroundColor(platform::gfx::Color{0, 0, 0, 0});
    tip->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    tip->panel_ = kivGanttTipPanelView::initWithFrame(frame, delegate);
    tip->addSubview(tip->panel_);
    tip->setAlpha(0);
    Animations::animate(kFadeDuration, [raw = tip.get()] { raw->setAlpha(1); });
    return tip;
}

void kivGanttTipView::layoutTip() {
    if (!panel_) return;
    panel_->setFrame(panel_->tipFrame());
    panel_->setNeedsDisplay();
}

void kivGanttTipView::close() {
    // The completion holds only a weak pointer, so it does nothing if the overlay is gone before
    // the fade ends. shared_from_this requires the view to be owned by a shared pointer.
    std::weak_ptr<View> weak = shared_from_this();
    Animations::animate(
        kFadeDuration, [this] { setAlpha(0); },
        [weak](bool) {
            if (auto self = weak.lock()) self->removeFromSuperview();
        });
}

void kivGanttTipView::touchesBegan(const platform::ui::TouchSet&, const platform::ui::Event&) {
    if (kivDelegate_) kivDelegate_->dismissTip();
}
