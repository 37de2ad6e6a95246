/*
 * Builds the strip and its toolbar, moves the whole panel by frame animations and turns a touch
 * above the strip into a dismissal. The constructor puts the panel below its final frame and
 * animates it back up; each layout pass then seats strip and toolbar against the bottom inset.
 * Closing sets a flag that also silences further touches, and the panel leaves its superview when
 * the slide ends.
 */
#include "inspector/kivTimingView.h"

#include "inspector/kivTimingControlView.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/Toolbar.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Touch.h"

using platform::Rect;

namespace timing_view {
constexpr double kSlideDuration = 0.2;
// Room below the strip's lower edge that the panel slides past when it goes.
constexpr double kSlideGap = 5;
}  // namespace timing_view

kivTimingView::kivTimingView(const Rect& frame, std::weak_ptr<kivTimingDelegate> delegate)
    : View(frame), kivDelegate_(std::move(delegate)) {
    setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    const unsigned mask = platform::ui::FlexibleWidth | platform::ui::FlexibleTopMargin;
    tcView_ = std::make_shared<kivTimingControlView>(bounds(), kivDelegate_, this);
    tcView_->setAutoresizingMask(mask);
    const double h = tcView_->frame().height, w = tcView_->frame().width;
    tcView_->setFrame(Rect{0, frame.height - h, w, h});
    Rect hidden = frame;
    hidden.y += h + timing_view::kSlideGap;
    setFrame(hidden);
    toolbar_ = std::make_shared<platform::ui::Toolbar>(tcView_->frame());
    toolbar_->setAutoresizingMask(mask);
    addSubview(toolbar_);
    addSubview(tcView_);
    platform::ui::Animations::animate(timing_view::kSlideDuration, [this, frame] { setFrame(frame); });
}

std::shared_ptr<kivTimingView> kivTimingView::make(const Rect& frame, std::weak_ptr<kivTimingDelegate> delegate) {
    return std::make_shared<kivTimingView>(frame, std::move(delegate));
}

// The control was given a plain pointer to this panel, so the link is cut here in case another
// owner keeps the control alive.
kivTimingView::~kivTimingView() { tcView_->setKivControlDelegate(nullptr); }

void kivTimingView::safeAreaInsetsDidChange() {
    const Rect b = bounds();
    const double inset = platform::ui::Device::safeAreaInsets().bottom;
    const double h = tcView_->frame().height;
    const double top = b.height - h - inset;
    toolbar_->setFrame(Rect{b.x, top, b.width, h + inset});
    tcView_->setFrame(Rect{b.x, top, b.width, h});
}

void kivTimingView::layoutSubviews() {
    View::layoutSubviews();
    safeAreaInsetsDidChange();
}

void kivTimingView::close() {
    if (closing_) return;
    closing_ = true;
    setUserInteractionEnabled(false);
    auto self = shared_from_this();
    Rect gone = frame();
    // The toolbar also covers the bottom inset, so its height sets the distance: 72 + 34 + 5 moves
    // the panel down 111.
    gone.y += toolbar_->frame().height + timing_view::kSlideGap;
    platform::ui::Animations::animate(
        timing_view::kSlideDuration, [this, gone] { setFrame(gone); },
        [self](bool) { self->removeFromSuperview(); });
}

void kivTimingView::touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event&) {
    auto touch = touches.anyObject();
    if (!touch || closing_) return;
    const double y = touch->locationInView(this).y;
    if (y >= bounds().height - kivTimingControlView::kHeight - timing_view::kSlideGap) return;
    // The owner may call close itself from dismissTiming; the local reference keeps the panel
    // alive and the closing flag makes the second close do nothing.
    auto keep = shared_from_this();
    if (auto owner = kivDelegate()) owner->dismissTiming();
    close();
}
